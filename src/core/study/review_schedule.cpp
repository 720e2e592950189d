/*
 * Reads and stores the desired retention, kept in the settings row and clamped to its range, and
 * turns a question's memory into the day it falls due under that retention. replay_subject
 * rebuilds the memories from the record, a right answer as Good and a wrong one as Again.
 * due_questions and due_by_day both work out the model's days per stability once and share
 * due_day_at, so they agree with due_day for the same retention: one lists the questions due now,
 * in order, and the other gives running counts over the coming days.
 */
#include "core/study/review_schedule.h"

#include <algorithm>
#include <cmath>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/study/readiness.h"

namespace study {

namespace {

double clamp_retention(double retention) {
    // std::clamp would pass a NaN through unchanged, so a non-finite value reads as the standard
    // 0.90 before clamping; 0.5 gives 0.80 and 1.2 gives 0.97.
    if (!std::isfinite(retention)) {
        return DesiredRetention::standard;
    }
    return std::clamp(retention, DesiredRetention::lowest, DesiredRetention::highest);
}

}  // namespace

double read_desired_retention(data::Connection& connection) {
    data::Statement row = connection.prepare("select " + data::quoted(data::field::desired_retention) + " from " +
                                             data::quoted(data::table::settings) + " limit 1");
    // No settings row, a null, or a value that is no number all read as the standard; a stored
    // number outside the range reads as the nearest end.
    if (!row.step() || row.column(0).isNull()) {
        return DesiredRetention::standard;
    }
    bool number = false;
    const double stored = row.column(0).toDouble(&number);
    return number ? clamp_retention(stored) : DesiredRetention::standard;
}

double save_desired_retention(data::Connection& connection, double retention) {
    const double kept = clamp_retention(retention);
    // The update has no where clause and sets every settings row; the clamped value is returned
    // either way.
    data::Statement update = connection.prepare("update " + data::quoted(data::table::settings) + " set " +
                                                data::quoted(data::field::desired_retention) + " = ?");
    update.bind(1, kept);
    update.run();
    return kept;
}

QHash<qint64, QuestionMemory> replay_subject(data::Connection& connection, const QString& subject,
                                             const MemoryModel& model) {
    QHash<qint64, QuestionMemory> memories;
    // operator[] makes an empty memory at a question's first answer, and each later answer builds
    // on it in the order read_answers gives.
    for (const RecordedAnswer& a : read_answers(connection, subject)) {
        memories[a.question_id].add(model, {a.day, a.right ? Grade::good : Grade::again});
    }
    return memories;
}

namespace {

// The due day of `memory` when a day of stability lasts `days_per_stability` days.
qint64 due_day_at(const QuestionMemory& memory, double days_per_stability) {
    const double days = memory.state.stability * days_per_stability;
    // Written as a negated less-than so that a NaN or an infinite stability also takes the cap of
    // longest_interval after the last answer.
    if (!(days < double(MemoryModel::longest_interval))) {
        return memory.last_day + MemoryModel::longest_interval;
    }
    // Recall is exactly the retention `days` after the last answer and below it from then on.
    return memory.last_day + qint64(std::floor(days)) + 1;
}

}  // namespace

qint64 due_day(const MemoryModel& model, const QuestionMemory& memory, double desired_retention) {
    return due_day_at(memory, model.days_per_stability(desired_retention));
}

std::vector<DueQuestion> due_questions(const QHash<qint64, QuestionMemory>& memories, qint64 today,
                                       double desired_retention, const MemoryModel& model) {
    std::vector<DueQuestion> due;
    const double per_stability = model.days_per_stability(desired_retention);
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const qint64 day = due_day_at(it.value(), per_stability);
        if (day <= today) {
            // The chance of recall is taken at today, from the whole days since the question's
            // last answer.
            due.push_back({it.key(), day,
                           model.retrievability(double(today - it.value().last_day), it.value().state.stability)});
        }
    }
    // Ties fall to the question id so the order does not depend on the hash's order.
    std::sort(due.begin(), due.end(), [](const DueQuestion& a, const DueQuestion& b) {
        if (a.due_day != b.due_day) {
            return a.due_day < b.due_day;
        }
        if (a.retrievability != b.retrievability) {
            return a.retrievability < b.retrievability;
        }
        return a.question_id < b.question_id;
    });
    return due;
}

std::vector<int> due_by_day(const QHash<qint64, QuestionMemory>& memories, qint64 today, int days,
                            double desired_retention, const MemoryModel& model) {
    // Zero or negative days give an empty result.
    std::vector<int> counts(size_t(std::max(days, 0)), 0);
    if (counts.empty()) {
        return counts;
    }
    const double per_stability = model.days_per_stability(desired_retention);
    for (const QuestionMemory& memory : memories) {
        // Overdue questions count at offset 0; those due after the window are left out.
        const qint64 offset = std::max<qint64>(0, due_day_at(memory, per_stability) - today);
        if (offset < days) {
            ++counts[size_t(offset)];
        }
    }
    // The running sum turns counts due on each day into counts due by it: {3, 1, 0, 2} becomes {3,
    // 4, 4, 6}.
    for (size_t k = 1; k < counts.size(); ++k) {
        counts[k] += counts[k - 1];
    }
    return counts;
}

}  // namespace study
