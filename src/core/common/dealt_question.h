#pragma once

#include <QString>
#include <array>
#include <vector>

#include "core/common/random_source.h"

namespace practice {

// A question as it is put before the trainee: its texts, its right answer read once, and the
// rows its choices were dealt to. A practice pass and a paper deal the same type.
struct DealtQuestion {
    int position = -1;  // where it stands in its question set
    qint64 question_id = 0;
    bool has_id = false;
    QString text;                    // the question with its mark-up
    std::array<QString, 6> choices;  // [1..5]; [5] is empty for a four-choice question
    int choice_count = 4;
    int correct = 0;  // the answer key; 0 when the stored answer names none of the choices
    bool fixed_pitch = false;
    QString number;          // 番号 as shown
    QString example_number;  // 例題番号 as shown
    bool has_figure = false;
    QString explanation;  // 解説 with its mark-up; empty for none
    QString source;       // 根拠; empty for none
    // rows[k]: the row (1..5) choice k stands in; 0 when the question has no choice k.
    std::vector<int> rows = {0, 1, 2, 3, 4, 0};

    bool answerable() const { return correct != 0; }
    // The choice that stands in `row`; 0 when none does.
    int choice_in_row(int row) const;
    // The row choice k stands in; 0 when the question has no such choice.
    int row_of(int choice) const;
};

// Deals the choices to the rows at random, every arrangement equally likely.
void shuffle_rows(DealtQuestion& question, RandomSource& random);

}  // namespace practice
