#include "core/app/renumber.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"

namespace app {

void renumber_table(AppState& state, const QString& table_name, const std::function<void()>& halfway) {
    state.close_question_rs();
    if (!state.db_connection) {
        throw data::DataError("the database is closed");
    }
    state.question_rs = data::open_recordset(*state.db_connection, table_name);
    try {
        data::Transaction transaction(*state.db_connection);
        renumber_rows(*state.question_rs, halfway);
        transaction.commit();
    } catch (...) {
        // The rollback has put the old numbers back; reload so that question_rs shows the file.
        state.close_question_rs();
        try {
            state.question_rs = data::open_recordset(*state.db_connection, table_name);
        } catch (const data::DataError&) {
        }
        throw;
    }
}

}  // namespace app
