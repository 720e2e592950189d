#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

namespace data {
class Connection;
}  // namespace data

namespace study {

// The trainee's ★ marks, kept by the question's identity so that renumbering, the compaction,
// an edit and an import that keeps the identity all keep the mark. A question deleted since is
// never reported, though its row stays until the subject is marked again.

bool is_bookmarked(data::Connection& connection, const QString& subject, qint64 question_id);
// Marks or unmarks one question; marking twice keeps the first time.
void set_bookmark(data::Connection& connection, const QString& subject, qint64 question_id, bool marked,
                  const QDateTime& at);
// The marked questions still in the subject.
QSet<qint64> bookmarked_questions(data::Connection& connection, const QString& subject);

}  // namespace study
