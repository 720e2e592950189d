#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/study/subject_replay.h"

namespace data {
class Connection;
}  // namespace data

namespace study {

// The figures of one subject. Only answers count here, right or wrong: a skip is recorded but is
// no answer, so it neither covers a question nor moves a rate.
struct SubjectFigures {
    int questions = 0;     // in the bank now
    int answered = 0;      // answered at least once
    int latest_right = 0;  // whose latest answer was right
    int answers_7 = 0;     // answers in the last 7 and 30 days, today included
    int answers_30 = 0;
    std::optional<int> rate_7;  // per cent right of those; none without answers
    std::optional<int> rate_30;
};

struct DayFigures {
    QDate day;
    int answered = 0;
    int right = 0;
    std::optional<int> rate() const;
};

struct WeakQuestion {
    qint64 id = 0;
    QString example_number;
    QString text_start;
    int answered = 0;
    int wrong = 0;
    QDateTime last_answered;
    // The wrong choice (1..5 as stored) picked most often at a first answer, and how often; 0 when
    // the record does not say (answers recorded before the picked choice was kept).
    int usual_wrong_choice = 0;
    int usual_wrong_times = 0;
    QString usual_wrong_text;  // that choice as stored
};

// The wrong choice picked most often at the recorded answers of one question (the lower choice
// of a tie): {choice, times}, {0, 0} when none is recorded.
std::pair<int, int> usual_wrong_choice(data::Connection& connection, const QString& subject, qint64 question_id);

// The days of `days` that carry a rate, in runs of days next to each other: a chart's rate line
// is drawn through each run and left open over the days without answers between them. A point is
// the day's index in `days` and its rate.
struct RatePoint {
    int index = 0;
    int rate = 0;
    bool operator==(const RatePoint&) const = default;
};
std::vector<std::vector<RatePoint>> rate_runs(const std::vector<DayFigures>& days);

// One subject's record as it stands, read once; the record of a question no longer in the bank
// is left out of every figure and list.
class SubjectRecord {
public:
    static SubjectRecord load(data::Connection& connection, const QString& subject);
    // The same from a replay of the subject's record already made.
    static SubjectRecord from(const SubjectReplay& replay, const QString& subject);

    const QString& subject() const { return subject_; }
    SubjectFigures figures(const QDate& today) const;
    // Every day from first to last, days without answers included.
    std::vector<DayFigures> daily(const QDate& first, const QDate& last) const;
    // The questions wrong at their latest answer, the most often wrong first (then the most
    // recently answered), at most `limit` of them, with their 例題番号 and the start of their text.
    std::vector<WeakQuestion> weakest(data::Connection& connection, int limit) const;
    // What a weak-question pass holds: exactly the questions weakest() lists from, those wrong at
    // their latest answer (a question never answered, or only skipped, is not one of them).
    QSet<qint64> weak_ids() const;
    int weak_count() const;

    static constexpr int text_start_length = 40;

private:
    QString subject_;
    int in_bank_ = 0;
    QHash<qint64, QuestionTally> tallies_;  // answered questions still in the bank
    std::map<qint64, DayTally> days_;       // by Julian day number
};

}  // namespace study
