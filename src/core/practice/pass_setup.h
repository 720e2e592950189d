#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

namespace data {
class Connection;
class Recordset;
}  // namespace data

namespace practice {

// What the next pass of a subject holds and in which order it runs.
struct PassSetup {
    enum class Kind {
        whole,        // every question of the subject
        wrong_again,  // the questions answered wrong in the pass before, by number
        weak,         // the questions 学習記録 listed as weak
        review,       // the questions due for review, most overdue first
        bookmarked,   // the questions marked ★
        found,        // questions found by 問題検索, the chosen one first
    };
    Kind kind = Kind::whole;
    // Number order, or a random draw with the answer rows shuffled. The skipped questions of a
    // pass come back in number order and leave the order so for the passes after it, until a
    // subject is chosen again.
    bool order_by_number = true;
    QSet<qint64> questions;  // the identities a weak or ★ pass holds
    QList<qint64> review_order;  // the identities a review or found pass holds, in the order dealt

    // Whether the questions are dealt one after the other as the set stands, not drawn.
    bool dealt_in_sequence() const { return order_by_number || kind == Kind::review || kind == Kind::found; }
};

// The question set a pass of `setup` runs over, its marks put back as that kind of pass wants:
// a whole or weak pass starts from clear marks; a wrong-again pass keeps the skip marks.
std::unique_ptr<data::Recordset> open_pass_questions(data::Connection& connection, const QString& subject,
                                                     const PassSetup& setup);

}  // namespace practice
