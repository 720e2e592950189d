#pragma once

#include <QString>

namespace practice {

// The progress text "k/N" of a pass: k names the question being worked on.
QString progress_text(int k, int total);
// The number before the "/" of a progress text (0 when there is none).
int progress_number(const QString& text);
// One more (a correct answer) or one less (the end of a pass), for a pass of `total` questions.
QString progress_step(const QString& text, int step, int total);

// Percentage of correct answers in a pass, rounded to the nearest whole number with halves
// upwards (2 of 3 is 67, 1 of 8 is 13).
int success_rate(int correct, int total);

}  // namespace practice
