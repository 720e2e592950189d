#include "core/study/readiness.h"

#include <algorithm>
#include <cmath>

#include "core/common/answer_key.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/study/study_record.h"

namespace study {

namespace {

void require_subject(const QString& subject) {
    if (!data::is_subject_table(subject)) {
        throw data::DataError("not a subject table");
    }
}

}  // namespace

std::vector<QuestionFacts> read_question_facts(data::Connection& connection, const QString& subject) {
    using namespace data::field;
    using data::quoted;
    require_subject(subject);
    // The identity was added after the figure column, so reading it beside the answer would drag
    // every figure in; it comes from its own index instead, joined here by row.
    QHash<qint64, qint64> id_of_row;
    data::Statement ids = connection.prepare("select rowid, " + quoted(question_id) + " from " + quoted(subject) +
                                             " where " + quoted(question_id) + " is not null");
    while (ids.step()) {
        id_of_row.insert(ids.column(0).toLongLong(), ids.column(1).toLongLong());
    }
    data::Statement rows = connection.prepare("select rowid, " + quoted(correct) + ", coalesce(length(" +
                                              quoted(choice(5)) + "), 0) > 0 from " + quoted(subject));
    std::vector<QuestionFacts> facts;
    facts.reserve(size_t(id_of_row.size()));
    while (rows.step()) {
        const auto id = id_of_row.constFind(rows.column(0).toLongLong());
        if (id == id_of_row.cend()) {
            continue;
        }
        QuestionFacts q;
        q.question_id = id.value();
        q.choice_count = rows.column(2).toInt() != 0 ? 5 : 4;
        q.answerable = practice::answer_key(rows.column(1), q.choice_count) != 0;
        facts.push_back(q);
    }
    return facts;
}

std::vector<RecordedAnswer> read_answers(data::Connection& connection, const QString& subject, qint64 after_row) {
    using namespace data::field;
    using data::quoted;
    require_subject(subject);
    // Rows of questions deleted since are left out: the record keeps them, the forecasts do not.
    // The rows after a kept replay are few and found by their row numbers; the subject's index
    // would walk every answer of the subject to find them, hence the unary plus that keeps the
    // index out of that reading.
    data::Statement rows = connection.prepare(
        "select r." + quoted(question_id) + ", r." + quoted(answered_day) + ", r." + quoted(outcome) + ", r." +
        quoted(answered_at) + ", r.rowid from " + quoted(data::table::study_record) + " r where " +
        (after_row > 0 ? "r.rowid > ?2 and +" : "") + "r." + quoted(data::field::subject) + " = ?1 and r." +
        quoted(outcome) + " in (" + QString::number(int(Outcome::right)) + ", " +
        QString::number(int(Outcome::wrong)) + ") and r." + quoted(question_id) + " in (select " +
        quoted(question_id) + " from " + quoted(subject) + ") order by r." + quoted(answered_at) + ", r.rowid");
    rows.bind(1, subject);
    if (after_row > 0) {
        rows.bind(2, after_row);
    }
    std::vector<RecordedAnswer> answers;
    while (rows.step()) {
        answers.push_back({rows.column(0).toLongLong(), rows.column(1).toLongLong(),
                           rows.column(2).toInt() == int(Outcome::right), rows.column(3).toLongLong(),
                           rows.column(4).toLongLong()});
    }
    return answers;
}

ScoreForecast forecast_paper(const std::vector<double>& chances, const PaperShape& shape) {
    ScoreForecast forecast;
    const int m = int(chances.size());
    const int n = std::clamp(shape.question_count, 0, m);
    forecast.paper_size = n;
    forecast.right_count.assign(size_t(n) + 1, 0.0);
    if (n == 0) {
        return forecast;
    }
    // Walk the questions once, each taken into the paper with the chance a uniform draw of the
    // rest gives it: with j taken of the i seen, question i is taken with (n - j) / (m - i).
    // at(j, s): the chance of having taken j questions of which s are answered right.
    const int width = n + 1;
    std::vector<double> state(size_t(width) * size_t(width), 0.0);
    const auto at = [&](int j, int s) -> double& { return state[size_t(j) * size_t(width) + size_t(s)]; };
    at(0, 0) = 1.0;
    for (int i = 0; i < m; ++i) {
        const double p = std::clamp(chances[size_t(i)], 0.0, 1.0);
        const int left = m - i;
        const int highest = std::min(i, n - 1);
        const int lowest = std::max(0, n - left);
        for (int j = highest; j >= lowest; --j) {
            const double take = double(n - j) / double(left);
            const double right = take * p;
            const double wrong = take * (1 - p);
            // Row j + 1 gains what is taken from row j (answered right moves one score up), and
            // row j keeps the rest: two straight passes, which the compiler does several at once.
            double* const from = &at(j, 0);
            double* const to = &at(j + 1, 0);
            to[0] += wrong * from[0];
            for (int s = 1; s <= j; ++s) {
                to[s] += wrong * from[s] + right * from[s - 1];
            }
            to[j + 1] += right * from[j];
            for (int s = 0; s <= j; ++s) {
                from[s] *= 1 - take;
            }
        }
    }
    double expected_right = 0;
    for (int k = 0; k <= n; ++k) {
        const double chance = at(n, k);
        forecast.right_count[size_t(k)] = chance;
        expected_right += chance * k;
        if (k * 100 >= shape.pass_mark * n) {
            forecast.pass_probability += chance;
        }
    }
    forecast.expected_score = 100.0 * expected_right / n;
    forecast.pass_probability = std::clamp(forecast.pass_probability, 0.0, 1.0);
    return forecast;
}

Readiness assess(const SubjectReplay& replay, const PaperShape& shape, qint64 today, int days) {
    Readiness readiness;
    readiness.answers = replay.answers();
    // The days before today as they ended, today as it stands.
    for (qint64 day = today - days + 1; day < today; ++day) {
        readiness.expected_by_day.push_back(replay.expected_score_at_end_of(day));
    }
    readiness.today = forecast_paper(replay.chances_on(today), shape);
    if (days > 0) {
        readiness.expected_by_day.push_back(readiness.today.expected_score);
    }
    readiness.calibration = replay.calibration();
    readiness.memories = replay.memories();
    return readiness;
}

Readiness assess(const std::vector<QuestionFacts>& questions, const std::vector<RecordedAnswer>& answers,
                 const PaperShape& shape, qint64 today, int days, const MemoryModel& model) {
    SubjectReplay replay(questions, model, today - days + 1);
    for (const RecordedAnswer& a : answers) {
        replay.answer(a);
    }
    return assess(replay, shape, today, days);
}

namespace {

QString percent(double fraction) { return QString::number(int(std::lround(100 * fraction))) + " ％"; }

}  // namespace

ReadinessTexts readiness_texts(const Readiness& r) {
    ReadinessTexts t;
    if (r.today.paper_size == 0) {
        t.expected_score = t.pass_chance = "－";
        t.thin_note = "出題できる問題がありません";
    } else if (r.thin()) {
        t.expected_score = t.pass_chance = "記録不足";
        t.thin_note = "解答があと" + QString::number(Readiness::least_answers - r.answers) + "問分たまると予想します";
    } else {
        t.expected_score = QString::number(int(std::lround(r.today.expected_score))) + "点";
        t.pass_chance = percent(r.today.pass_probability);
    }
    const Calibration& c = r.calibration;
    if (r.calibration_thin()) {
        t.calibration = "予想の検証：検証できる解答がまだ" + QString::number(c.predicted) + "件です（" +
                        QString::number(Readiness::least_predicted) + "件から検証します）";
    } else {
        t.calibration = "予想の検証（これまでの解答" + QString::number(c.predicted) + "件）：予想した正解の確率の平均 " +
                        percent(c.mean_chance) + "、実際の正解率 " + percent(c.actual_rate) + "、対数損失 " +
                        QString::number(c.log_loss, 'f', 3) + "（毎回同じ確率で予想すると " +
                        QString::number(c.constant_log_loss, 'f', 3) + "）";
    }
    return t;
}

}  // namespace study
