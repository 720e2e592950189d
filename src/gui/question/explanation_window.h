#pragma once

#include <QWidget>

#include "core/practice/explanation.h"

class QLabel;

namespace data {
class Recordset;
}

namespace ui {
class RichTextBox;
}

namespace practice {

// The 解説 window: the explanation and source of the question just answered, in a small window
// that floats at the top-right of the screen (the figure takes the bottom-right) and leaves the
// keyboard where it was. It shows one question's explanation until it is given the next.
class ExplanationWindow : public QWidget {
    Q_OBJECT
public:
    // The key that brings the window forward and takes it away again.
    static inline const QString key = QStringLiteral("E");

    explicit ExplanationWindow(QWidget* parent = nullptr);

    // Shows `shown` in the settings' colours, size and emphasis, and brings the window up.
    void show_explanation(const ExplanationShown& shown, data::Recordset& settings);
    const ExplanationShown& shown() const { return shown_; }

    QLabel* heading = nullptr;
    ui::RichTextBox* text = nullptr;
    QLabel* source = nullptr;

private:
    void place();

    ExplanationShown shown_;
};

}  // namespace practice
