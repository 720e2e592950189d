/*
 * Draws positions without repeats and deals choices to rows, each by a uniform pick from what
 * remains.
 */
#include "core/common/question_draw.h"

#include <numeric>

namespace practice {

void QuestionDraw::reset(int count) {
    remaining_.resize(size_t(std::max(count, 0)));
    std::iota(remaining_.begin(), remaining_.end(), 0);
    drawn_.assign(remaining_.size(), false);
}

int QuestionDraw::draw(RandomSource& random) {
    if (remaining_.empty()) {
        return -1;
    }
    const size_t i = size_t(random.below(int(remaining_.size())));
    const int position = remaining_[i];
    // The last entry fills the drawn slot, a constant-time removal; order in remaining_ is
    // irrelevant as picks are uniform.
    remaining_[i] = remaining_.back();
    remaining_.pop_back();
    drawn_[size_t(position)] = true;
    return position;
}

std::vector<int> shuffle_rows(int choice_count, RandomSource& random) {
    std::vector<int> row_of(6, 0);
    std::vector<int> free_rows;
    for (int row = 1; row <= choice_count; ++row) {
        free_rows.push_back(row);
    }
    for (int k = 1; k <= choice_count; ++k) {
        // free_rows shrinks by one each time, so choice k picks among choice_count-k+1 rows.
        const size_t i = size_t(random.below(int(free_rows.size())));
        row_of[size_t(k)] = free_rows[i];
        free_rows.erase(free_rows.begin() + long(i));
    }
    return row_of;
}

}  // namespace practice
