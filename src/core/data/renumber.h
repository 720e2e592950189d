#pragma once

#include <functional>

namespace data {

class Recordset;

// Numbers the rows of a subject table's recordset 1, 2, 3, ... in the database's order of 例題番号,
// writing each changed row at once, inside whatever transaction the caller holds. The recordset
// is left sorted by 例題番号. `halfway` is called once, with the first half of the rows done and
// the rest not yet (the crash test stops there).
void renumber_rows(Recordset& rs, const std::function<void()>& halfway = {});

}  // namespace data
