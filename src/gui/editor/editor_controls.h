#pragma once

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QUrl>

namespace editor {

// A text box of the editor: several lines or one, an optional limit on its length, and "locked"
// as read-only (the text can still be selected and scrolled).
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // Text put in by the program is shown whole, even beyond the limit; only typing and pasting
    // are held to it.
    void set_text(const QString& text);
    // 0: no limit.
    void set_max_length(int characters) { max_length_ = characters; }
    int max_length() const { return max_length_; }
    // One line: Enter does nothing and pasted line breaks become blanks.
    void set_single_line();
    void set_locked(bool locked);
    // No input method on this box, locked or not: keys arrive as typed.
    void set_input_method_off();
    bool locked() const { return isReadOnly(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void enforce_limit();

    int max_length_ = 0;
    int last_length_ = 0;
    bool single_line_ = false;
    bool adjusting_ = false;
    bool input_method_off_ = false;
};

// A drop-down list that can be locked: it keeps its look but cannot be changed by the user.
class LockableComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void set_locked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool locked_ = false;
};

// A picture that files can be dropped onto. The drop is reported after the drag has finished,
// so that a question asked about it never holds up the program the file came from.
class DropTarget : public QLabel {
    Q_OBJECT
public:
    explicit DropTarget(QWidget* parent = nullptr);

signals:
    void files_dropped(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace editor
