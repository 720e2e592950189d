/*
 * Builds the figures of one subject from a replay of its record. SubjectRecord keeps the bank's
 * size, a tally per answered question and a tally per day, and figures, daily and the weak counts
 * come from these alone. load replays the whole record itself; from copies out of a replay made
 * elsewhere. weakest goes back to the database, for each listed question's text and the wrong
 * choice most often picked. rate_runs splits a daily series into runs of days that have a rate,
 * for drawing.
 */
#include "core/study/study_figures.h"

#include <algorithm>
#include <tuple>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/common/markup.h"
#include "core/common/progress.h"
#include "core/study/readiness.h"
#include "core/study/study_record.h"

#include <limits>

namespace study {

namespace {

std::optional<int> rate_of(int right, int answered) {
    // No answers give no rate, not a division by zero.
    if (answered == 0) {
        return std::nullopt;
    }
    return practice::success_rate(right, answered);
}

}  // namespace

std::optional<int> DayFigures::rate() const { return rate_of(right, answered); }

std::vector<std::vector<RatePoint>> rate_runs(const std::vector<DayFigures>& days) {
    std::vector<std::vector<RatePoint>> runs;
    bool in_run = false;
    // A day without answers closes the current run; rates at indexes 0, 1 and 3 give the runs {0,
    // 1} and {3}.
    for (size_t i = 0; i < days.size(); ++i) {
        const std::optional<int> rate = days[i].rate();
        if (!rate) {
            in_run = false;
            continue;
        }
        if (!in_run) {
            runs.emplace_back();
            in_run = true;
        }
        runs.back().push_back({int(i), *rate});
    }
    return runs;
}

SubjectRecord SubjectRecord::load(data::Connection& connection, const QString& subject) {
    if (!data::is_subject_table(subject)) {
        throw data::DataError("not a subject table: " + subject.toStdString());
    }
    // from copies the tallies and days into the record's own members, so the record refers neither
    // to the replay nor to this local model once returned.
    const MemoryModel model;
    // No day's forecast is wanted here.
    SubjectReplay replay(read_question_facts(connection, subject), model, std::numeric_limits<qint64>::max());
    for (const RecordedAnswer& a : read_answers(connection, subject)) {
        replay.answer(a);
    }
    return from(replay, subject);
}

SubjectRecord SubjectRecord::from(const SubjectReplay& replay, const QString& subject) {
    SubjectRecord record;
    record.subject_ = subject;
    record.in_bank_ = replay.question_count();
    record.tallies_ = replay.tallies();
    record.days_ = replay.days();
    return record;
}

SubjectFigures SubjectRecord::figures(const QDate& today) const {
    SubjectFigures f;
    f.questions = in_bank_;
    // Only questions with answers and still in the bank have a tally.
    f.answered = int(tallies_.size());
    for (const QuestionTally& t : tallies_) {
        f.latest_right += t.latest_right ? 1 : 0;
    }
    const qint64 last = today.toJulianDay();
    int right_7 = 0;
    int right_30 = 0;
    // Days are keyed by Julian day, so the 30 days end at today: for today 2460000 the window is
    // 2459971 to 2460000 and the 7-day part 2459994 to 2460000; days after today are not counted.
    for (auto it = days_.lower_bound(last - 29); it != days_.end() && it->first <= last; ++it) {
        f.answers_30 += it->second.answered;
        right_30 += it->second.right;
        if (it->first > last - 7) {
            f.answers_7 += it->second.answered;
            right_7 += it->second.right;
        }
    }
    f.rate_7 = rate_of(right_7, f.answers_7);
    f.rate_30 = rate_of(right_30, f.answers_30);
    return f;
}

std::vector<DayFigures> SubjectRecord::daily(const QDate& first, const QDate& last) const {
    std::vector<DayFigures> series;
    // Both ends are included; a first day after the last gives an empty series.
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        DayFigures day{d};
        const auto it = days_.find(d.toJulianDay());
        if (it != days_.end()) {
            day.answered = it->second.answered;
            day.right = it->second.right;
        }
        series.push_back(day);
    }
    return series;
}

namespace {

data::Statement prepare_usual_wrong_choice(data::Connection& connection) {
    namespace f = data::field;
    using data::quoted;
    // Counts one question's wrong answers by picked choice; between 1 and 5 leaves out the null
    // picks, and ordering by count then choice gives the most picked, the lower on a tie.
    return connection.prepare("select " + quoted(f::picked_choice) + ", count(*) from " +
                              quoted(data::table::study_record) + " where " + quoted(f::subject) + " = ? and " +
                              quoted(f::question_id) + " = ? and " + quoted(f::outcome) + " = " +
                              QString::number(int(Outcome::wrong)) + " and " + quoted(f::picked_choice) +
                              " between 1 and 5 group by 1 order by 2 desc, 1 limit 1");
}

std::pair<int, int> usual_wrong_choice(data::Statement& picked, const QString& subject, qint64 question_id) {
    // Reset before binding so one prepared statement serves question after question; no row gives
    // {0, 0}.
    picked.reset();
    picked.bind(1, subject).bind(2, question_id);
    if (!picked.step()) {
        return {0, 0};
    }
    return {picked.column(0).toInt(), picked.column(1).toInt()};
}

}  // namespace

std::vector<WeakQuestion> SubjectRecord::weakest(data::Connection& connection, int limit) const {
    // Only questions wrong at their latest answer are candidates; the pointers into tallies_ hold
    // because the method is const and nothing changes it here.
    std::vector<std::pair<qint64, const QuestionTally*>> wrong_now;
    for (auto it = tallies_.begin(); it != tallies_.end(); ++it) {
        if (!it.value().latest_right) {
            wrong_now.emplace_back(it.key(), &it.value());
        }
    }
    // The most often wrong first, then the most recently answered, then the lower id, so equal
    // tallies come out the same way each time.
    const auto before = [](const auto& a, const auto& b) {
        if (a.second->wrong != b.second->wrong) {
            return a.second->wrong > b.second->wrong;
        }
        if (a.second->last_at != b.second->last_at) {
            return a.second->last_at > b.second->last_at;
        }
        return a.first < b.first;
    };
    // A negative limit lists nothing; only the kept front is sorted before the rest is dropped.
    const size_t kept = std::min(wrong_now.size(), size_t(std::max(limit, 0)));
    std::partial_sort(wrong_now.begin(), wrong_now.begin() + qsizetype(kept), wrong_now.end(), before);
    wrong_now.resize(kept);

    using namespace data::field;
    // Column 0 is the example number, 1 the question, 2 to 6 the choices 1 to 5, so choice n is
    // column 1 + n.
    data::Statement text = connection.prepare("select " + data::quoted(example_number) + ", " +
                                              data::quoted(question) + ", " + data::quoted(choice(1)) + ", " +
                                              data::quoted(choice(2)) + ", " + data::quoted(choice(3)) + ", " +
                                              data::quoted(choice(4)) + ", " + data::quoted(choice(5)) + " from " +
                                              data::quoted(subject_) +
                                              " where " + data::quoted(question_id) + " = ?");
    data::Statement picked = prepare_usual_wrong_choice(connection);
    std::vector<WeakQuestion> list;
    for (const auto& [id, tally] : wrong_now) {
        WeakQuestion q{id, {}, {}, tally->answered, tally->wrong, QDateTime::fromSecsSinceEpoch(tally->last_at)};
        text.reset();
        text.bind(1, id);
        if (text.step()) {
            q.example_number = text.column(0).toString();
            // As the practice window shows it: without the mark-up, on one line.
            q.text_start = practice::render_markup(text.column(1).toString()).text.simplified().left(text_start_length);
        }
        std::tie(q.usual_wrong_choice, q.usual_wrong_times) = usual_wrong_choice(picked, subject_, id);
        // The example number stays null when no row of the id was found, and then text has no
        // current row to read the choice from; otherwise the row stepped above is still current.
        if (q.usual_wrong_choice > 0 && !q.example_number.isNull()) {
            q.usual_wrong_text = text.column(1 + q.usual_wrong_choice).toString();
        }
        list.push_back(q);
    }
    return list;
}

std::pair<int, int> usual_wrong_choice(data::Connection& connection, const QString& subject, qint64 question_id) {
    // Prepares its own statement for a single lookup.
    data::Statement picked = prepare_usual_wrong_choice(connection);
    return usual_wrong_choice(picked, subject, question_id);
}

int SubjectRecord::weak_count() const {
    // Counts the same questions weak_ids gives and weakest lists from.
    return int(std::count_if(tallies_.cbegin(), tallies_.cend(), [](const QuestionTally& t) { return !t.latest_right; }));
}

QSet<qint64> SubjectRecord::weak_ids() const {
    QSet<qint64> weak;
    for (auto it = tallies_.constBegin(); it != tallies_.constEnd(); ++it) {
        if (!it->latest_right) {
            weak.insert(it.key());
        }
    }
    return weak;
}

}  // namespace study
