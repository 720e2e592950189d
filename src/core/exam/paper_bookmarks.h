#pragma once

#include <QDateTime>
#include <QString>

namespace data {
class Connection;
}  // namespace data

namespace exam {

class Paper;

// The questions of a handed-in paper flagged 見直し, marked ★ in `subject` (those already marked
// keep their first time). How many of them were not marked before.
int bookmark_flagged(data::Connection& connection, const Paper& paper, const QString& subject, const QDateTime& at);

// How many of the paper's flagged questions are not marked ★ yet.
int flagged_not_bookmarked(data::Connection& connection, const Paper& paper, const QString& subject);

}  // namespace exam
