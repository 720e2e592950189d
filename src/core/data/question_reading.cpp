/*
 * Builds a practice::DealtQuestion from one row of a question Recordset. It reads every field
 * through value_at, so the cursor, its pending assignments and the read rule's handling are the
 * same as for any stored read.
 */
#include "core/data/question_reading.h"

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/common/answer_key.h"

namespace data {

namespace {
QString shown_value(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

practice::DealtQuestion read_question(const Recordset& questions, int position) {
    auto at = [&](const QString& f) { return questions.value_at(position, f); };
    practice::DealtQuestion q;
    q.position = position;
    // has_id is set by the conversion itself: it is false when the stored id is NULL or not a
    // whole number.
    q.question_id = at(field::question_id).toLongLong(&q.has_id);
    q.text = shown_value(at(field::question));
    for (int k = 1; k <= 5; ++k) {
        q.choices[size_t(k)] = shown_value(at(field::choice(k)));
    }
    // A NULL fifth choice reads as empty, so choice_count is 4 and rows becomes {0, 1, 2, 3, 4,
    // 0}.
    q.choice_count = q.choices[5].isEmpty() ? 4 : 5;
    q.rows = {0, 1, 2, 3, 4, q.choice_count == 5 ? 5 : 0};
    q.correct = practice::answer_key(at(field::correct), q.choice_count);
    q.fixed_pitch = questions.flag_at(position, field::fixed_pitch);
    q.number = shown_value(at(field::number));
    q.example_number = shown_value(at(field::example_number));
    q.has_figure = !at(field::figure).toByteArray().isEmpty();
    if (questions.has_field(field::explanation)) {
        q.explanation = shown_value(at(field::explanation));
        q.source = shown_value(at(field::source));
    }
    return q;
}

}  // namespace data
