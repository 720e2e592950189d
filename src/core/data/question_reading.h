#pragma once

#include "core/common/dealt_question.h"

namespace data {

class Recordset;

// The question at `position` of a question set as it is dealt before the rows are shuffled: each
// choice in its own row, its answer read once. A fifth choice is there when its text is not
// empty; a NULL text reads as empty.
practice::DealtQuestion read_question(const Recordset& questions, int position);

}  // namespace data
