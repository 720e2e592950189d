#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <map>
#include <optional>
#include <vector>

#include "core/study/memory_model.h"

namespace study {

// What a paper needs to know of one question: whether it can be dealt (it has a usable answer)
// and among how many choices a guess falls.
struct QuestionFacts {
    qint64 question_id = 0;
    int choice_count = 4;
    bool answerable = false;
    bool operator==(const QuestionFacts&) const = default;
};

// One answer of the study record as the figures and forecasts read it.
struct RecordedAnswer {
    qint64 question_id = 0;
    qint64 day = 0;  // local calendar day, a Julian day number
    bool right = false;
    qint64 at = 0;     // seconds since 1970
    qint64 row = 0;    // its row in the record: with `at`, the order answers were given in
};

// How this trainee does on questions never seen before: the first answer of each question.
struct FirstAnswers {
    int answers = 0;
    int right = 0;
    void add(bool was_right) {
        ++answers;
        right += was_right ? 1 : 0;
    }
};

// How well the forecasts would have done on the trainee's own record: each question's first
// answer of a day, predicted from the record before it.
struct Calibration {
    int predicted = 0;
    double mean_chance = 0;
    double actual_rate = 0;
    double log_loss = 0;
    double constant_log_loss = 0;  // predicting the actual rate for every answer
};

// The chance that a question is answered right on `day`: recall or, failing recall, a lucky
// guess. A question never answered takes the trainee's rate on first answers, or only the
// guess when there is none yet.
double chance_of_right(const MemoryModel& model, const QuestionMemory* memory, int choice_count,
                       const FirstAnswers& first_answers, qint64 day);

// How the answers of one question add up: what 学習記録's counts and weak list read.
struct QuestionTally {
    int answered = 0;
    int wrong = 0;
    bool latest_right = false;
    qint64 last_at = 0;
};

// Right and wrong answers of one day.
struct DayTally {
    int answered = 0;
    int right = 0;
};

// A subject's record taken answer by answer, in the order the answers were given: each
// question's memory and counts, the answers of each day, the back-test of the forecasts, and the
// expected score at the end of each day from `keep_from` on that a later answer closed. The
// questions sit in one array, so that a day's forecast walks it once instead of looking each
// question up.
//
// The whole state can be saved and restored (to_bytes, from_bytes): a replay restored and then
// given more answers is the replay of all of them.
class SubjectReplay {
public:
    SubjectReplay(const std::vector<QuestionFacts>& questions, const MemoryModel& model, qint64 keep_from);

    // Takes one answer. Answers come oldest first; one of a question not in the subject is
    // remembered but never part of a paper.
    void answer(const RecordedAnswer& a);

    int answers() const { return answers_; }
    const std::optional<RecordedAnswer>& last_answer() const { return last_; }

    std::vector<double> chances_on(qint64 day) const;
    // The expected score (of 100) of a paper on `day` as the record stood at the end of it: the
    // answers of later days were not yet given. Days from `keep_from` to the last answer's day.
    double expected_score_at_end_of(qint64 day) const;
    Calibration calibration() const;
    QHash<qint64, QuestionMemory> memories() const;

    // The counts of the questions still in the subject, and the answers of each day.
    QHash<qint64, QuestionTally> tallies() const;
    const std::map<qint64, DayTally>& days() const { return days_; }

    // Everything above, to be kept and restored later for the same questions.
    QByteArray to_bytes() const;
    // The replay saved in `bytes`, questions included, when the days kept reach back to
    // `keep_from`; none otherwise (or when the bytes are not a saved replay).
    static std::optional<SubjectReplay> from_bytes(const QByteArray& bytes, const MemoryModel& model,
                                                   qint64 keep_from);
    int question_count() const { return in_subject_; }

    // Works out and keeps the expected score at the end of each day before `today` that no answer
    // closed (those after the last answer): they stand until an answer dated on one of them.
    // Returns how many it worked out.
    int close_days_before(qint64 today);

private:
    struct Slot {
        QuestionFacts facts;
        QuestionMemory memory;
        QuestionTally tally;
    };

    double chance_of(const Slot& slot, qint64 day) const;
    double expected_score_on(qint64 day) const;
    void predict(const QuestionMemory* memory, int choice_count, const RecordedAnswer& a);

    const MemoryModel* model_;
    qint64 keep_from_ = 0;
    int in_subject_ = 0;  // slots_[0, in_subject_) are the subject's questions, the rest answered elsewhere
    QHash<qint64, int> slot_of_;
    std::vector<Slot> slots_;
    FirstAnswers first_answers_;
    int answers_ = 0;
    int predicted_ = 0;
    int right_ = 0;
    double chance_sum_ = 0;
    double loss_sum_ = 0;
    std::optional<qint64> first_day_;  // the day of the first answer taken
    std::optional<qint64> latest_day_;
    std::optional<RecordedAnswer> last_;
    std::map<qint64, double> closed_days_;
    std::map<qint64, DayTally> days_;
};

}  // namespace study
