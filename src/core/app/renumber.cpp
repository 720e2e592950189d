/*
 * Renumbers the rows of one table inside a single transaction, using data::renumber_rows.
 */
#include "core/app/renumber.h"

#include "core/data/recordset.h"

namespace app {

void renumber_table(data::Connection& connection, const QString& table_name, const std::function<void()>& halfway) {
    const std::unique_ptr<data::Recordset> rows = data::open_recordset(connection, table_name);
    data::Transaction transaction(connection);
    renumber_rows(*rows, halfway);
    // Reached only when renumber_rows returns without throwing.
    transaction.commit();
}

}  // namespace app
