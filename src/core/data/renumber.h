#pragma once

#include <QString>
#include <functional>

namespace data {

class Connection;
class Recordset;

// Numbers the rows of a subject table's recordset 1, 2, 3, ... in the database's order of 例題番号,
// writing each changed row at once, inside whatever transaction the caller holds. The recordset
// is left sorted by 例題番号. `halfway` is called once, with the first half of the rows done and
// the rest not yet (the crash test stops there).
void renumber_rows(Recordset& rs, const std::function<void()>& halfway = {});

// The same numbering of a whole subject table, reading only 番号 and 例題番号 of each row (never
// its texts and figure) and writing only the rows whose 番号 changes. Returns the number of rows.
// `schema` names the attached database that holds the table ("main" for the connection's own).
qint64 renumber_by_example_number(Connection& connection, const QString& table_name,
                                  const QString& schema = QStringLiteral("main"));

// The order the numbering follows, as an ORDER BY clause over one subject table's rows: the
// database's order of 例題番号, ties in the order a subject's recordset opens in (by 番号, then by
// row).
QString numbering_order();

}  // namespace data
