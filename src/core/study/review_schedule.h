#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "core/study/memory_model.h"

namespace data {
class Connection;
}  // namespace data

namespace study {

// The chance of recall below which a question is due: kept in the settings row, from 0.80 to
// 0.97. A value outside the range (or none yet) reads as the nearest end (or the default).
struct DesiredRetention {
    static constexpr double lowest = 0.80;
    static constexpr double highest = 0.97;
    static constexpr double standard = 0.90;
};
double read_desired_retention(data::Connection& connection);
// Stores a retention (clamped to the range) and returns what was stored.
double save_desired_retention(data::Connection& connection, double retention);

// The memory of each question of `subject` that is still in it, replayed from the study record:
// every right answer counts as Good and every wrong one as Again, in the order they were given;
// skipped questions are no answer. Questions never answered are absent.
QHash<qint64, QuestionMemory> replay_subject(data::Connection& connection, const QString& subject,
                                             const MemoryModel& model = MemoryModel());

// A question whose chance of recall on `today` is below the desired retention.
struct DueQuestion {
    qint64 question_id = 0;
    qint64 due_day = 0;  // the first day it was below
    double retrievability = 0;
};

// The first day (a Julian day number) on which the chance of recall of `memory` is below
// `desired_retention`.
qint64 due_day(const MemoryModel& model, const QuestionMemory& memory, double desired_retention);

// The questions due on `today`, most overdue first (then the least likely to be recalled).
std::vector<DueQuestion> due_questions(const QHash<qint64, QuestionMemory>& memories, qint64 today,
                                       double desired_retention, const MemoryModel& model = MemoryModel());

// How many questions are due by each of the `days` days from `today` on: [0] is today (with the
// overdue ones), [k] the count due by day today + k.
std::vector<int> due_by_day(const QHash<qint64, QuestionMemory>& memories, qint64 today, int days,
                            double desired_retention, const MemoryModel& model = MemoryModel());

}  // namespace study
