#pragma once

#include <QString>
#include <QVariant>

namespace practice {

// The progress text "k/N" of a pass: k names the question being worked on.
QString progress_text(int k, int total);
// The number before the "/" of a progress text (0 when there is none).
int progress_number(const QString& text);
// One more (a correct answer) or one less (the end of a pass), for a pass of `total` questions.
QString progress_step(const QString& text, int step, int total);

// Whether choice k is the stored correct answer. The value is compared by value, so a digit
// stored as text counts as well as a number; anything that is no number matches nothing.
bool is_correct_choice(const QVariant& stored_correct, int k);
// Whether a question of `choice_count` choices can be answered at all: its stored answer is one
// of its choices (not NULL, text, 0, or a choice it does not have).
bool is_answerable(const QVariant& stored_correct, int choice_count);

// Percentage of correct answers in a pass, rounded to the nearest whole number with halves
// upwards (2 of 3 is 67, 1 of 8 is 13).
int success_rate(int correct, int total);

}  // namespace practice
