/*
 * Keeps the results of finished papers in the paper_results table and reads them back for the
 * history lists. study_answers turns a handed-in Paper into study::Answer entries.
 * save_paper_result writes those entries and the result row together inside one transaction.
 * paper_history reads a bounded number of a subject's newest rows, and more_papers_than tells
 * whether older rows lie beyond that bound. Times are stored as text in one fixed format that
 * writing and reading share.
 */
#include "core/exam/paper_results.h"

#include <algorithm>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/exam/paper.h"
#include "core/exam/paper_settings.h"
#include "core/common/elapsed_clock.h"

namespace exam {

namespace {
using data::quoted;

// Both the insert and paper_history use this format; a stored time in any other form comes back as
// an invalid QDateTime.
constexpr auto stored_time_format = "yyyy-MM-ddTHH:mm:ss";

// The insert binds its values 1..7 and paper_history reads columns 0..6 in this order, so
// reordering these columns changes both.
QString result_columns() {
    return quoted(field::taken_at) + ", " + quoted(field::subject) + ", " + quoted(field::score) + ", " +
           quoted(field::passed) + ", " + quoted(field::seconds_used) + ", " + quoted(field::question_count) + ", " +
           quoted(field::correct_count);
}
}  // namespace

std::vector<study::Answer> study_answers(const Paper& paper, const QString& subject, const QDateTime& at) {
    std::vector<study::Answer> answers;
    for (int i = 0; i < paper.size(); ++i) {
        const PaperQuestion& q = paper.question(i);
        // Questions with an id of zero or below give no answer, so the vector can be shorter than
        // paper.size().
        if (q.question_id <= 0) {
            continue;
        }
        // Unanswered is checked first, so an unanswered question is counted as skipped and never
        // as wrong.
        const study::Outcome outcome =
            !q.answered() ? study::Outcome::skipped : (q.right() ? study::Outcome::right : study::Outcome::wrong);
        answers.push_back({q.question_id, subject, at, outcome, q.seconds, q.given});
    }
    return answers;
}

void save_paper_result(data::Connection& connection, const PaperRecord& record,
                       const std::vector<study::Answer>& answers) {
    // commit is reached only after every answer and the result row have been written; an exception
    // from any of them skips it.
    data::Transaction transaction(connection);
    for (const study::Answer& answer : answers) {
        study::add_answer(connection, answer);
    }
    connection
        .prepare("insert into " + quoted(table::paper_results) + " (" + result_columns() +
                 ") values (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, record.taken_at.toString(stored_time_format))
        .bind(2, record.subject)
        .bind(3, record.score)
        .bind(4, record.passed)
        .bind(5, record.seconds_used)
        .bind(6, record.question_count)
        .bind(7, record.correct_count)
        .run();
    transaction.commit();
}

QStringList history_texts(const PaperRecord& record) {
    return {record.taken_at.toString("yyyy/MM/dd HH:mm"), QString("%1点").arg(record.score),
            record.passed ? "合格" : "不合格", practice::elapsed_text(record.seconds_used)};
}

std::vector<PaperRecord> paper_history(data::Connection& connection, const QString& subject, int newest) {
    // Newest first by row id (the order they were kept in), then turned round.
    data::Statement read = connection.prepare("select " + result_columns() + " from " +
                                              quoted(table::paper_results) + " where " + quoted(field::subject) +
                                              " = ? order by rowid desc limit ?");
    // A negative count is clamped to 0, so the query's LIMIT never gets a negative value.
    read.bind(1, subject).bind(2, std::max(newest, 0));
    std::vector<PaperRecord> out;
    while (read.step()) {
        PaperRecord r;
        r.taken_at = QDateTime::fromString(read.column(0).toString(), stored_time_format);
        r.subject = read.column(1).toString();
        r.score = int(read.column(2).toLongLong());
        // passed is stored as an integer; any nonzero value reads as true.
        r.passed = read.column(3).toLongLong() != 0;
        r.seconds_used = read.column(4).toLongLong();
        r.question_count = int(read.column(5).toLongLong());
        r.correct_count = int(read.column(6).toLongLong());
        out.push_back(r);
    }
    // The query reads newest first. For example, rows 5, 7 and 9 with newest = 2 are read as 9, 7
    // and returned as 7, 9.
    std::reverse(out.begin(), out.end());
    return out;
}

void clear_paper_results(data::Connection& connection, const QString& subject) {
    connection
        .prepare("delete from " + quoted(table::paper_results) + " where " + quoted(field::subject) + " = ?")
        .bind(1, subject)
        .run();
}

bool more_papers_than(data::Connection& connection, const QString& subject, int shown) {
    data::Statement look = connection.prepare("select 1 from " + quoted(table::paper_results) + " where " +
                                              quoted(field::subject) + " = ? order by rowid desc limit 1 offset ?");
    // OFFSET skips the `shown` newest rows. With 201 rows and shown = 200, the oldest row is found
    // and the result is true; with exactly 200 rows, nothing is found and the result is false.
    look.bind(1, subject).bind(2, std::max(shown, 0));
    return look.step();
}

}  // namespace exam
