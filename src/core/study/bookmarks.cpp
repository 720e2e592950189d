/*
 * Stores and reads the trainee's question marks in the bookmarks table, keyed by subject name and
 * question identity. Each function prepares its own statement on the given connection, binds the
 * subject and identity and runs it. The shared where clause keeps the lookup and the removal
 * matched on the same two columns. Only the listing puts the subject into the SQL as a table name,
 * so only it checks the name first.
 */
#include "core/study/bookmarks.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"

namespace study {

namespace {

QString where_question() {
    return " where " + data::quoted(data::field::subject) + " = ? and " + data::quoted(data::field::question_id) +
           " = ?";
}

}  // namespace

bool is_bookmarked(data::Connection& connection, const QString& subject, qint64 question_id) {
    data::Statement find =
        connection.prepare("select 1 from " + data::quoted(data::table::bookmarks) + where_question());
    find.bind(1, subject).bind(2, question_id);
    // True when the select yields a row, that is, when the question is marked.
    return find.step();
}

void set_bookmark(data::Connection& connection, const QString& subject, qint64 question_id, bool marked,
                  const QDateTime& at) {
    using data::quoted;
    if (marked) {
        // "insert or ignore" leaves a row already there untouched, which is how a second mark
        // keeps the first time.
        data::Statement add = connection.prepare(
            "insert or ignore into " + quoted(data::table::bookmarks) + " (" + quoted(data::field::subject) + ", " +
            quoted(data::field::question_id) + ", " + quoted(data::field::marked_at) + ") values (?, ?, ?)");
        // The time is kept as whole seconds since the epoch.
        add.bind(1, subject).bind(2, question_id).bind(3, at.toSecsSinceEpoch());
        add.run();
        return;
    }
    // Unmarking a question that was never marked deletes nothing and is not an error.
    data::Statement remove = connection.prepare("delete from " + quoted(data::table::bookmarks) + where_question());
    remove.bind(1, subject).bind(2, question_id);
    remove.run();
}

QSet<qint64> bookmarked_questions(data::Connection& connection, const QString& subject) {
    using data::quoted;
    // A table name cannot be a bound parameter, so the subject is checked before it is quoted into
    // the subquery.
    if (!data::is_subject_table(subject)) {
        throw data::DataError("not a subject table");
    }
    data::Statement rows = connection.prepare(
        "select b." + quoted(data::field::question_id) + " from " + quoted(data::table::bookmarks) + " b where b." +
        quoted(data::field::subject) + " = ? and b." + quoted(data::field::question_id) + " in (select " +
        quoted(data::field::question_id) + " from " + quoted(subject) + ")");
    rows.bind(1, subject);
    QSet<qint64> marked;
    while (rows.step()) {
        marked.insert(rows.column(0).toLongLong());
    }
    return marked;
}

}  // namespace study
