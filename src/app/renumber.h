#pragma once

#include <QString>
#include <functional>

#include "app/app_state.h"

namespace data {
class Recordset;
}  // namespace data

namespace app {

// Numbers the rows of a subject table's recordset 1, 2, 3, ... in the database's order of 例題番号,
// writing each changed row at once, inside whatever transaction the caller holds. The recordset
// is left sorted by 例題番号. `halfway` as for renumber_table.
void renumber_rows(data::Recordset& rs, const std::function<void()>& halfway = {});

// Numbers the questions of one subject table 1, 2, 3, ... in the database's order of 例題番号, so
// that gaps and repeats left by the editor are gone. question_rs is reopened on the table and stays
// open on it. All rows are written in one transaction: a failure or a crash on the way leaves the
// table numbered as before, never half renumbered. An empty table is passed over.
//
// Throws data::DataError when the table cannot be opened or written. `halfway` is called once, with
// the first half of the rows done and the rest not yet (the crash test stops there).
void renumber_table(AppState& state, const QString& table_name, const std::function<void()>& halfway = {});

}  // namespace app
