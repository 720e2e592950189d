#pragma once

#include <QString>

namespace practice {

// The progress text "k/N" of a pass: k names the question being worked on.
QString progress_text(int k, int total);

// Percentage of correct answers in a pass, rounded to the nearest whole number with halves
// upwards (2 of 3 is 67, 1 of 8 is 13).
int success_rate(int correct, int total);

}  // namespace practice
