#pragma once

#include <vector>

#include "core/exam/paper.h"

namespace data {
class Recordset;
}  // namespace data

namespace exam {

// The positions of the questions a paper may hold: those whose stored answer names one of their
// choices. A question without one could only ever be scored wrong, so it is left out.
std::vector<int> dealable_positions(const data::Recordset& questions);

// `wanted` questions drawn from `dealable` (all of them, shuffled, when there are fewer), each
// with its answer rows shuffled.
std::vector<PaperQuestion> deal_paper(const data::Recordset& questions, const std::vector<int>& dealable,
                                      int wanted, practice::RandomSource& random);

}  // namespace exam
