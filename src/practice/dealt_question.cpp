#include "practice/dealt_question.h"

#include "data/recordset.h"
#include "data/schema.h"
#include "practice/answer_key.h"
#include "practice/question_draw.h"

namespace practice {

namespace {
QString shown_value(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

int DealtQuestion::choice_in_row(int row) const {
    for (int k = 1; k < int(rows.size()); ++k) {
        if (row > 0 && rows[size_t(k)] == row) {
            return k;
        }
    }
    return 0;
}

int DealtQuestion::row_of(int choice) const {
    return choice >= 1 && choice < int(rows.size()) ? rows[size_t(choice)] : 0;
}

DealtQuestion read_question(const data::Recordset& questions, int position) {
    auto field = [&](const QString& f) { return questions.value_at(position, f); };
    DealtQuestion q;
    q.position = position;
    q.question_id = field(data::field::question_id).toLongLong(&q.has_id);
    q.text = shown_value(field(data::field::question));
    for (int k = 1; k <= 5; ++k) {
        q.choices[size_t(k)] = shown_value(field(data::field::choice(k)));
    }
    q.choice_count = q.choices[5].isEmpty() ? 4 : 5;
    q.rows = {0, 1, 2, 3, 4, q.choice_count == 5 ? 5 : 0};
    q.correct = answer_key(field(data::field::correct), q.choice_count);
    q.fixed_pitch = questions.flag_at(position, data::field::fixed_pitch);
    q.number = shown_value(field(data::field::number));
    q.example_number = shown_value(field(data::field::example_number));
    q.has_figure = !field(data::field::figure).toByteArray().isEmpty();
    return q;
}

void shuffle_rows(DealtQuestion& question, RandomSource& random) {
    question.rows = shuffle_rows(question.choice_count, random);
}

}  // namespace practice
