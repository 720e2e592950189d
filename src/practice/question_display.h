#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace data {
class Recordset;
}

namespace ui {
class ColourButton;
class RichTextBox;
}  // namespace ui

namespace practice {

// How a question is put on screen, shared by every window that shows one: the text with its
// mark-up in the theme's colours, the answer buttons and choice labels, and their rows.

// The answer button of choice k, in its first place (row k) on `parent`.
ui::ColourButton* make_answer_button(QWidget* parent, int k);
// The label of choice k beside its button.
QLabel* make_choice_label(QWidget* parent, int k);
// The theme's answer colour and text size on a choice label.
void style_choice_label(QLabel* label, data::Recordset& settings);
// Proportional or fixed-pitch choice text, as the question asks.
void set_choice_font(QLabel* label, bool fixed_pitch);

// Moves a choice to `row` (1..5): the button captioned with the row number, the label centred on
// it at the height its text needs.
void place_answer_row(ui::ColourButton* button, QLabel* label, int row);
// Lays a choice label out again beside its button, at the height its text now needs (after a
// change of text size, for example).
void fit_choice_label(const ui::ColourButton* button, QLabel* label);

// The question text of `source` with its blanks and underlined passages, in the settings'
// colours, size and emphasis.
void render_question(ui::RichTextBox* box, const QString& source, data::Recordset& settings);

}  // namespace practice
