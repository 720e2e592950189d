#pragma once

#include <vector>

#include "core/common/random_source.h"

namespace practice {

// The random order of a pass: every record position of the question set comes exactly once,
// each remaining one with equal chance, at the same small cost for the first draw and the last.
// Positions rather than question numbers are drawn, so numbering gaps or repeats in a table
// cannot make a question unreachable or shown twice.
class QuestionDraw {
public:
    void reset(int count);
    bool exhausted() const { return remaining_.empty(); }
    int remaining() const { return int(remaining_.size()); }
    bool drawn(int position) const { return position >= 0 && position < int(drawn_.size()) && drawn_[size_t(position)]; }
    // Draws one of the positions not drawn yet in this pass; -1 once all have been drawn.
    int draw(RandomSource& random);

private:
    std::vector<int> remaining_;
    std::vector<bool> drawn_;
};

// Shuffles the answer rows: returns for choice k (1..5) the row it goes to (1..5), with every
// arrangement of the choices over the rows equally likely. A four-choice question fills rows
// 1 to 4 and leaves choice 5 (and row 5) out, marked with 0.
std::vector<int> shuffle_rows(int choice_count, RandomSource& random);

}  // namespace practice
