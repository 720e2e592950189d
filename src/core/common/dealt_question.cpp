/*
 * Reads a dealt question's row table both ways and refills it by shuffle_rows.
 */
#include "core/common/dealt_question.h"

#include "core/common/question_draw.h"

namespace practice {

int DealtQuestion::choice_in_row(int row) const {
    for (int k = 1; k < int(rows.size()); ++k) {
        // Row 0 marks an absent choice, so a row of 0 or less matches nothing.
        if (row > 0 && rows[size_t(k)] == row) {
            return k;
        }
    }
    return 0;
}

int DealtQuestion::row_of(int choice) const {
    return choice >= 1 && choice < int(rows.size()) ? rows[size_t(choice)] : 0;
}

void shuffle_rows(DealtQuestion& question, RandomSource& random) {
    question.rows = shuffle_rows(question.choice_count, random);
}

}  // namespace practice
