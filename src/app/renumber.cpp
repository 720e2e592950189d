#include "app/renumber.h"

#include "data/connection.h"
#include "data/data_error.h"
#include "data/recordset.h"
#include "data/schema.h"

namespace app {

void renumber_rows(data::Recordset& rs, const std::function<void()>& halfway) {
    if (rs.record_count() == 0) {
        return;
    }
    rs.sort(data::field::example_number);
    // 64-bit: a table of more than 32767 questions is numbered on without wrapping.
    qint64 number = 1;
    for (rs.move_first(); !rs.eof(); rs.move_next(), ++number) {
        if (halfway && number == rs.record_count() / 2 + 1) {
            halfway();
        }
        // A row already carrying its number as an integer is left alone: rewriting it would
        // rewrite its figure too, for nothing.
        const QVariant stored = rs.value(data::field::number);
        if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() == number) {
            continue;
        }
        rs.set_value(data::field::number, number);
        rs.update();
    }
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
