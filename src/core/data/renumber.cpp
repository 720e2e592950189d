#include "core/data/renumber.h"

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

}  // namespace data
