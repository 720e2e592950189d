#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "core/study/memory_model.h"
#include "core/study/subject_replay.h"

namespace data {
class Connection;
}  // namespace data

namespace study {

// Every question of `subject`, in no particular order.
std::vector<QuestionFacts> read_question_facts(data::Connection& connection, const QString& subject);

// The right and wrong answers of the questions still in `subject`, in the order they were given;
// only those in rows after `after_row` when one is given.
std::vector<RecordedAnswer> read_answers(data::Connection& connection, const QString& subject, qint64 after_row = 0);

// How a mock paper of the subject is drawn and passed.
struct PaperShape {
    int question_count = 20;
    int pass_mark = 70;  // out of 100
};

// The forecast of one paper drawn at random from questions with the given chances.
struct ScoreForecast {
    int paper_size = 0;             // the questions a paper holds (fewer when the subject is small)
    double expected_score = 0;      // points out of 100
    double pass_probability = 0;
    std::vector<double> right_count;  // [k]: the chance of exactly k right answers
};

// The whole distribution of the number right on a paper of `shape.question_count` questions
// drawn without replacement from those with `chances`, and from it the chance of reaching the
// pass mark (the paper's own rule: right × 100 ≥ pass mark × size).
ScoreForecast forecast_paper(const std::vector<double>& chances, const PaperShape& shape);

// Everything 学習記録 shows of a subject's readiness, from one replay of its record.
struct Readiness {
    // Below this many answers in the subject the forecast says too little to be shown.
    static constexpr int least_answers = 30;
    static constexpr int least_predicted = 30;

    int answers = 0;  // right and wrong answers in the record
    ScoreForecast today;
    // The expected score at the end of each of the last days, the oldest first, today last.
    std::vector<double> expected_by_day;
    Calibration calibration;
    QHash<qint64, QuestionMemory> memories;

    bool thin() const { return answers < least_answers; }
    bool calibration_thin() const { return calibration.predicted < least_predicted; }
};

// Replays `answers` (in the order given) over `questions` once: the memories, today's forecast,
// the expected score at the end of each of the `days` days up to `today`, and the back-test.
Readiness assess(const std::vector<QuestionFacts>& questions, const std::vector<RecordedAnswer>& answers,
                 const PaperShape& shape, qint64 today, int days, const MemoryModel& model = MemoryModel());

// The same from a replay already made (its kept days must reach back to today - days + 1).
Readiness assess(const SubjectReplay& replay, const PaperShape& shape, qint64 today, int days);

// What 学習記録 shows of a readiness: the expected score, the chance of passing and the
// back-test, or, where the record is thin, that it is.
struct ReadinessTexts {
    QString expected_score;
    QString pass_chance;
    QString thin_note;  // why a number is missing, empty when none is
    QString calibration;
};
ReadinessTexts readiness_texts(const Readiness& readiness);

}  // namespace study
