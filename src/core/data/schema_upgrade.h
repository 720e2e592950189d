#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace data {

class Connection;

bool has_table(Connection& connection, const QString& table_name);
bool has_column(Connection& connection, const QString& table_name, const QString& column_name);

// One addition to the file's layout that a file written by an older version may lack. `present`
// tells whether the file already has it; `add` makes it (tables, columns, indexes, triggers and
// any values the new columns need). Steps never touch 問題バージョン: a file with them still
// opens wherever it opened before.
struct SchemaStep {
    QString name;
    std::function<bool(Connection&)> present;
    std::function<void(Connection&)> add;
};

// Every addition, in the order they are made. A new table or column of the program is a new
// entry at the end of this list, nothing more.
const std::vector<SchemaStep>& schema_steps();

// What keeps the file from being used as this program's database, one line each, read from the
// schema only: a table the program uses that lacks a field it reads or writes (a table the
// upgrade adds may be missing as a whole, or a subject table's 問題ID, but not half made), a
// subject's 問題ID without the program's own numbering trigger, and any trigger or view that is
// not the program's own, since it would run with the program's writes. Empty when the file is fit.
// The six tables of the first layout are checked by missing_schema (schema.h).
QStringList layout_faults(Connection& connection);

// Makes the missing steps on a connection already inside a transaction (the bank builder's).
// Returns how many were made.
int add_missing_schema(Connection& connection);

// Start-up: makes the missing steps inside one transaction of their own, so that a file is
// either upgraded whole or left exactly as it was. Returns how many were made.
int upgrade_schema(Connection& connection);

}  // namespace data
