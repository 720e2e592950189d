#include "app/renumber.h"

#include "data/connection.h"
#include "data/data_error.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "data/value_order.h"

namespace app {

void renumber_rows(data::Recordset& rs, const std::function<void()>& halfway) {
    const int count = rs.record_count();
    if (count == 0) {
        return;
    }
    rs.sort(data::field::example_number);
    data::Recordset::FieldWriter writer(rs, {data::field::number});
    for (int i = 0; i < count; ++i) {
        // 64-bit: a table of more than 32767 questions is numbered on without wrapping.
        const qint64 number = i + 1;
        if (halfway && number == count / 2 + 1) {
            halfway();
        }
        // A row already carrying its number as an integer is left alone: rewriting it would
        // rewrite its figure too, for nothing.
        if (!data::holds_integer(rs.value_at(i, data::field::number), number)) {
            writer.write(i, {number});
        }
    }
    rs.move_to(count);
}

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
