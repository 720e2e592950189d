#pragma once

#include <QTextEdit>
#include <functional>

namespace ui {

// A read-only rich-text box that never keeps the keyboard focus: whoever gives it the focus
// finds it handed straight on (to `focus_target`), and it offers no caret and no selection.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);
    void set_focus_target(QWidget* target) { focus_target_ = target; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Pointer moves over the text stop here: they neither select nor reach the form behind.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* focus_target_ = nullptr;
};

}  // namespace ui
