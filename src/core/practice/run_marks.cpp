#include "core/practice/run_marks.h"

#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/value_order.h"

namespace practice {

void reset_marks(data::Connection& connection, data::Recordset& questions, MarkReset how) {
    QStringList fields;
    if (how == MarkReset::renumber_and_clear) {
        fields << data::field::number;
    }
    fields << data::field::check;
    if (how != MarkReset::wrong_only) {
        fields << data::field::skip;
    }
    data::Transaction transaction(connection);
    data::Recordset::FieldWriter writer(questions, fields);
    // Only the rows that carry a mark (or a number out of place) are written; a long subject is
    // mostly clear already.
    QVector<QVariant> wanted(fields.size(), QVariant(qint64(0)));
    for (int i = 0; i < questions.record_count(); ++i) {
        if (how == MarkReset::renumber_and_clear) {
            wanted[0] = qint64(i + 1);
        }
        bool in_place = true;
        for (int k = 0; k < int(fields.size()) && in_place; ++k) {
            in_place = data::holds_integer(questions.value_at(i, fields[k]), wanted[k].toLongLong());
        }
        if (!in_place) {
            writer.write(i, wanted);
        }
    }
    transaction.commit();
    questions.move_to(questions.record_count());
}

}  // namespace practice
