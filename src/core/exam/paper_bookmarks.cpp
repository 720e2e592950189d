/*
 * Counts and sets ★ bookmarks for the questions flagged on a paper, skipping any question that has
 * no id.
 */
#include "core/exam/paper_bookmarks.h"

#include "core/data/connection.h"
#include "core/exam/paper.h"
#include "core/study/bookmarks.h"

namespace exam {

int flagged_not_bookmarked(data::Connection& connection, const Paper& paper, const QString& subject) {
    int n = 0;
    for (int i = 0; i < paper.size(); ++i) {
        const PaperQuestion& q = paper.question(i);
        n += q.flagged && q.has_id && !study::is_bookmarked(connection, subject, q.question_id);
    }
    return n;
}

int bookmark_flagged(data::Connection& connection, const Paper& paper, const QString& subject, const QDateTime& at) {
    data::Transaction marking(connection);
    // The count is taken inside the transaction before any bookmark is set, so it counts only the
    // marks this call adds.
    const int added = flagged_not_bookmarked(connection, paper, subject);
    for (int i = 0; i < paper.size(); ++i) {
        const PaperQuestion& q = paper.question(i);
        if (q.flagged && q.has_id) {
            study::set_bookmark(connection, subject, q.question_id, true, at);
        }
    }
    marking.commit();
    return added;
}

}  // namespace exam
