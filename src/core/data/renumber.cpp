#include "core/data/renumber.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/value_order.h"

namespace data {

void renumber_rows(Recordset& rs, const std::function<void()>& halfway) {
    const int count = rs.record_count();
    if (count == 0) {
        return;
    }
    rs.sort(field::example_number);
    Recordset::FieldWriter writer(rs, {field::number});
    for (int i = 0; i < count; ++i) {
        // 64-bit: a table of more than 32767 questions is numbered on without wrapping.
        const qint64 number = i + 1;
        if (halfway && number == count / 2 + 1) {
            halfway();
        }
        // A row already carrying its number as an integer is left alone: rewriting it would
        // rewrite its figure too, for nothing.
        if (!holds_integer(rs.value_at(i, field::number), number)) {
            writer.write(i, {number});
        }
    }
    rs.move_to(count);
}

QString numbering_order() {
    return "order by " + quoted(field::example_number) + ", " + quoted(field::number) + ", rowid";
}

qint64 renumber_by_example_number(Connection& connection, const QString& table_name, const QString& schema) {
    if (!is_subject_table(table_name)) {
        throw DataError("not a subject table: " + table_name.toStdString());
    }
    const QString table = quoted(schema) + '.' + quoted(table_name);
    Statement rows =
        connection.prepare("select rowid, " + quoted(field::number) + " from " + table + ' ' + numbering_order());
    Statement write = connection.prepare("update " + table + " set " + quoted(field::number) + " = ? where rowid = ?");
    qint64 number = 0;
    while (rows.step()) {
        ++number;
        if (!holds_integer(rows.column(1), number)) {
            write.reset();
            write.bind(1, number).bind(2, rows.column(0)).run();
        }
    }
    return number;
}

}  // namespace data
