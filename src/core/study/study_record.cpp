/*
 * Writes answers into the study record and counts or deletes a subject's rows of it. add_answer
 * stores one row: the time in seconds, the local day as a Julian day number, and the picked choice
 * only when it lies in 1 to 5. PassRecorder::answered keeps, for each question of a pass, the row
 * of its skip or 0 once an answer stands; a later answer replaces that skip by a new row dated
 * when given, and any further answer or skip of the question writes nothing.
 */
#include "core/study/study_record.h"

#include "core/data/connection.h"
#include "core/data/schema.h"

namespace study {

void add_answer(data::Connection& connection, const Answer& answer) {
    using namespace data::field;
    // Static, so the statement's text is built once and reused by every call.
    static const QString sql = "insert into " + data::quoted(data::table::study_record) + " (" +
                               data::quoted(question_id) + ", " + data::quoted(subject) + ", " +
                               data::quoted(answered_at) + ", " + data::quoted(answered_day) + ", " +
                               data::quoted(outcome) + ", " + data::quoted(seconds_spent) + ", " +
                               data::quoted(picked_choice) + ") values (?, ?, ?, ?, ?, ?, ?)";
    data::Statement insert = connection.prepare(sql);
    insert.bind(1, answer.question_id)
        .bind(2, answer.subject)
        .bind(3, answer.at.toSecsSinceEpoch())
        .bind(4, answer.at.toLocalTime().date().toJulianDay())
        .bind(5, int(answer.outcome))
        .bind(6, answer.seconds);
    // Any other value, the 0 of a skip among them, is stored as null, which the usual-wrong-choice
    // query leaves out.
    if (answer.picked >= 1 && answer.picked <= 5) {
        insert.bind(7, answer.picked);
    } else {
        insert.bind(7, QVariant());
    }
    insert.run();
}

void clear_record(data::Connection& connection, const QString& subject) {
    data::Statement erase = connection.prepare("delete from " + data::quoted(data::table::study_record) +
                                               " where " + data::quoted(data::field::subject) + " = ?");
    erase.bind(1, subject);
    erase.run();
}

int record_size(data::Connection& connection, const QString& subject) {
    data::Statement count = connection.prepare("select count(*) from " + data::quoted(data::table::study_record) +
                                               " where " + data::quoted(data::field::subject) + " = ?");
    count.bind(1, subject);
    // Every row counts, skips included.
    return count.step() ? int(count.column(0).toLongLong()) : 0;
}

bool PassRecorder::answered(data::Connection& connection, const QString& subject, qint64 question_id,
                            Outcome outcome, const QDateTime& now, int picked) {
    // A disabled recorder writes nothing and reports false.
    if (!enabled) {
        return false;
    }
    if (const auto at = recorded_.find(question_id); at != recorded_.end()) {
        // The question already has an answer, or this is another skip: nothing is written.
        if (at.value() == 0 || outcome == Outcome::skipped) {
            return false;
        }
        // The skip gives way to the answer, dated when it was given: a new row, so that the kept
        // replays of the record take it as one more answer (a changed row would have them replay
        // the whole record).
        namespace f = data::field;
        using data::quoted;
        const QString record = quoted(data::table::study_record);
        // The new row takes the question, the subject and the seconds spent from the skip's row,
        // and its time, day, outcome and pick from now; nullif stores a 0 pick as null.
        connection
            .prepare("insert into " + record + " (" + quoted(f::question_id) + ", " + quoted(f::subject) + ", " +
                     quoted(f::answered_at) + ", " + quoted(f::answered_day) + ", " + quoted(f::outcome) + ", " +
                     quoted(f::seconds_spent) + ", " + quoted(f::picked_choice) + ") select " + quoted(f::question_id) +
                     ", " + quoted(f::subject) + ", ?, ?, ?, " + quoted(f::seconds_spent) + ", nullif(?, 0) from " +
                     record + " where rowid = ?")
            .bind(1, now.toSecsSinceEpoch())
            .bind(2, now.toLocalTime().date().toJulianDay())
            .bind(3, int(outcome))
            .bind(4, picked)
            .bind(5, at.value())
            .run();
        // Deleted only after the insert, which reads from this row.
        connection.prepare("delete from " + record + " where rowid = ?").bind(1, at.value()).run();
        at.value() = 0;
        return true;
    }
    // No valid time shown gives 0 seconds; a clock that went back is held at 0.
    const qint64 seconds = shown_at_.isValid() ? std::max<qint64>(0, shown_at_.secsTo(now)) : 0;
    add_answer(connection, {question_id, subject, now, outcome, seconds, outcome == Outcome::skipped ? 0 : picked});
    // Read straight after the insert, so it is the skip's own row; an answer is kept as 0.
    recorded_.insert(question_id, outcome == Outcome::skipped ? connection.last_insert_rowid() : 0);
    return true;
}

}  // namespace study
