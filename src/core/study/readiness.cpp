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

std::vector<RecordedAnswer> read_answers(data::Connection& connection, const QString& subject) {
    using namespace data::field;
    using data::quoted;
    require_subject(subject);
    // Rows of questions deleted since are left out: the record keeps them, the forecasts do not.
    data::Statement rows = connection.prepare(
        "select r." + quoted(question_id) + ", r." + quoted(answered_day) + ", r." + quoted(outcome) + " from " +
        quoted(data::table::study_record) + " r where r." + quoted(data::field::subject) + " = ?1 and r." +
        quoted(outcome) + " in (" + QString::number(int(Outcome::right)) + ", " +
        QString::number(int(Outcome::wrong)) + ") and r." + quoted(question_id) + " in (select " +
        quoted(question_id) + " from " + quoted(subject) + ") order by r." + quoted(answered_at) + ", r.rowid");
    rows.bind(1, subject);
    std::vector<RecordedAnswer> answers;
    while (rows.step()) {
        answers.push_back({rows.column(0).toLongLong(), rows.column(1).toLongLong(),
                           rows.column(2).toInt() == int(Outcome::right)});
    }
    return answers;
}

double chance_of_right(const MemoryModel& model, const QuestionMemory* memory, int choice_count,
                       const FirstAnswers& first_answers, qint64 day) {
    const double guess = 1.0 / std::max(choice_count, 1);
    if (!memory || memory->reviews == 0) {
        return first_answers.answers > 0 ? double(first_answers.right) / first_answers.answers : guess;
    }
    const double recall =
        model.retrievability(double(std::max<qint64>(0, day - memory->last_day)), memory->state.stability);
    return recall + (1 - recall) * guess;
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
            for (int s = 0; s <= j; ++s) {
                const double here = at(j, s);
                if (here == 0.0) {
                    continue;
                }
                at(j + 1, s + 1) += here * take * p;
                at(j + 1, s) += here * take * (1 - p);
                at(j, s) = here * (1 - take);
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

namespace {

// The forecasts as the record stood at one moment of the replay. The questions sit in one array,
// so that a day's forecast walks it once instead of looking each question up.
class Replay {
public:
    Replay(const std::vector<QuestionFacts>& questions, const MemoryModel& model) : model_(model) {
        slots_.reserve(questions.size());
        for (const QuestionFacts& q : questions) {
            slot_of_.insert(q.question_id, int(slots_.size()));
            slots_.push_back({q, {}});
        }
    }

    void answer(const RecordedAnswer& a) {
        int index = slot_of_.value(a.question_id, -1);
        if (index < 0) {
            // A question the subject no longer deals: remembered, never part of a paper.
            index = int(slots_.size());
            slot_of_.insert(a.question_id, index);
            slots_.push_back({{a.question_id, 4, false}, {}});
        }
        Slot& slot = slots_[size_t(index)];
        const bool seen = slot.memory.reviews > 0;
        if (!seen || slot.memory.last_day < a.day) {
            predict(seen ? &slot.memory : nullptr, slot.facts.choice_count, a);
        }
        if (!seen) {
            first_answers_.add(a.right);
        }
        slot.memory.add(model_, {a.day, a.right ? Grade::good : Grade::again});
    }

    std::vector<double> chances_on(qint64 day) const {
        std::vector<double> chances;
        chances.reserve(slots_.size());
        for (const Slot& slot : slots_) {
            if (slot.facts.answerable) {
                chances.push_back(chance_of(slot, day));
            }
        }
        return chances;
    }

    double expected_score_on(qint64 day) const {
        double sum = 0;
        int count = 0;
        for (const Slot& slot : slots_) {
            if (slot.facts.answerable) {
                sum += chance_of(slot, day);
                ++count;
            }
        }
        return count == 0 ? 0.0 : 100.0 * sum / count;
    }

    Calibration calibration() const {
        Calibration c;
        c.predicted = predicted_;
        if (predicted_ == 0) {
            return c;
        }
        c.mean_chance = chance_sum_ / predicted_;
        c.actual_rate = double(right_) / predicted_;
        c.log_loss = loss_sum_ / predicted_;
        const double rate = std::clamp(c.actual_rate, epsilon, 1 - epsilon);
        c.constant_log_loss = -(c.actual_rate * std::log(rate) + (1 - c.actual_rate) * std::log(1 - rate));
        return c;
    }

    QHash<qint64, QuestionMemory> memories() const {
        QHash<qint64, QuestionMemory> answered;
        for (const Slot& slot : slots_) {
            if (slot.memory.reviews > 0) {
                answered.insert(slot.facts.question_id, slot.memory);
            }
        }
        return answered;
    }

private:
    static constexpr double epsilon = 1e-6;

    struct Slot {
        QuestionFacts facts;
        QuestionMemory memory;
    };

    double chance_of(const Slot& slot, qint64 day) const {
        return chance_of_right(model_, slot.memory.reviews > 0 ? &slot.memory : nullptr, slot.facts.choice_count,
                               first_answers_, day);
    }

    // The first answer of a question on a day, foretold from what came before it.
    void predict(const QuestionMemory* memory, int choice_count, const RecordedAnswer& a) {
        const double chance =
            std::clamp(chance_of_right(model_, memory, choice_count, first_answers_, a.day), epsilon, 1 - epsilon);
        ++predicted_;
        chance_sum_ += chance;
        right_ += a.right ? 1 : 0;
        loss_sum_ -= a.right ? std::log(chance) : std::log(1 - chance);
    }

    const MemoryModel& model_;
    QHash<qint64, int> slot_of_;
    std::vector<Slot> slots_;
    FirstAnswers first_answers_;
    int predicted_ = 0;
    int right_ = 0;
    double chance_sum_ = 0;
    double loss_sum_ = 0;
};

}  // namespace

Readiness assess(const std::vector<QuestionFacts>& questions, const std::vector<RecordedAnswer>& answers,
                 const PaperShape& shape, qint64 today, int days, const MemoryModel& model) {
    Readiness readiness;
    Replay replay(questions, model);
    // The days before today are shown as they ended, before the first answer of a later day;
    // today as it stands.
    qint64 next_shown = days > 0 ? today - days + 1 : today;
    for (const RecordedAnswer& a : answers) {
        while (next_shown < today && next_shown < a.day) {
            readiness.expected_by_day.push_back(replay.expected_score_on(next_shown));
            ++next_shown;
        }
        replay.answer(a);
        ++readiness.answers;
    }
    while (next_shown < today) {
        readiness.expected_by_day.push_back(replay.expected_score_on(next_shown));
        ++next_shown;
    }
    readiness.today = forecast_paper(replay.chances_on(today), shape);
    if (days > 0) {
        readiness.expected_by_day.push_back(readiness.today.expected_score);
    }
    readiness.calibration = replay.calibration();
    readiness.memories = replay.memories();
    return readiness;
}

Readiness assess_subject(data::Connection& connection, const QString& subject, const PaperShape& shape,
                         qint64 today, int days, const MemoryModel& model) {
    return assess(read_question_facts(connection, subject), read_answers(connection, subject), shape, today, days,
                  model);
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
