#pragma once

#include <QString>
#include <functional>

#include "core/data/connection.h"
#include "core/data/renumber.h"

namespace app {

using data::renumber_rows;

// Numbers the questions of one subject table 1, 2, 3, ... in the database's order of 例題番号, so
// that gaps and repeats left by the editor are gone. All rows are written in one transaction: a
// failure or a crash on the way leaves the table numbered as before, never half renumbered. An
// empty table is passed over.
//
// Throws data::DataError when the table cannot be opened or written. `halfway` is called once, with
// the first half of the rows done and the rest not yet (the crash test stops there).
void renumber_table(data::Connection& connection, const QString& table_name,
                    const std::function<void()>& halfway = {});

}  // namespace app
