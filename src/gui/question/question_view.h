#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "core/common/markup.h"

class QLabel;
class QWidget;

namespace data {
class Recordset;
}

namespace ui {
class ColourButton;
class RectangleShape;
class RichTextBox;
}  // namespace ui

namespace practice {

struct DealtQuestion;

// A text with its mark-up in `box`, as the question text is shown: the settings' colours, size and
// emphasis, cut after `limit` characters.
void render_marked_text(ui::RichTextBox* box, const QString& source, data::Recordset& settings,
                        int limit = max_question_length);

// The question area both the practice window and the paper show: a frame round the question
// text with its mark-up in the theme's colours, and the answer buttons with their choice labels,
// each choice in the row it was dealt to. Its widgets stand on the window's own surface, so that
// the window's hover and mouse handling reach them as they reach its other controls.
class QuestionView : public QObject {
    Q_OBJECT
public:
    // Builds the area on `surface`, `left` twips to the right of where the practice window has
    // it. `label_name` names the choice labels ("lbl_%1": lbl_1 .. lbl_5).
    QuestionView(QWidget* surface, int left, const QString& label_name);

    ui::RectangleShape* frame() const { return frame_; }
    ui::RichTextBox* text_box() const { return text_; }
    ui::ColourButton* button(int k) const { return buttons_[size_t(k)]; }
    QLabel* label(int k) const { return labels_[size_t(k)]; }

    // The theme's colours and text size; each row is laid out again for the new size.
    void apply_theme(data::Recordset& settings);
    // Puts `q` on screen: the text, and each choice in its row in the question's font. A choice
    // the question lacks is hidden; the buttons can be pressed when the question can be answered.
    void show_question(const DealtQuestion& q, data::Recordset& settings);
    // The question text alone, in the settings' colours, size and emphasis.
    void render_text(const QString& source, data::Recordset& settings);
    // Takes the question off the screen: rows and text hidden, nothing can be pressed.
    void hide_question();
    // The key of a row (1..5): presses the button standing in it, if it can be pressed.
    bool press_row(const DealtQuestion& q, int row);

signals:
    // Choice k's button was pressed (by mouse, keyboard or an assistive action).
    void choice_pressed(int k);

private:
    void order_tab_by_row(const DealtQuestion& q);

    ui::RectangleShape* frame_ = nullptr;
    ui::RichTextBox* text_ = nullptr;
    std::array<ui::ColourButton*, 6> buttons_{};
    std::array<QLabel*, 6> labels_{};
};

}  // namespace practice
