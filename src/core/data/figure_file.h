#pragma once

#include <QByteArray>
#include <QString>

namespace data {

// No figure needs more; a larger file is refused before it is read.
constexpr qint64 max_figure_file_bytes = qint64(64) * 1024 * 1024;

// A question file may be much larger (a whole subject), but not without bound.
constexpr qint64 max_question_file_bytes = qint64(512) * 1024 * 1024;

// The bytes of a file named relative to `folder`. Only a regular file that lies inside the folder
// once every link is resolved is read, and never more than `limit` bytes: a FIFO, a device
// (/dev/zero), a folder, or a link to anything outside is refused without being read, so that a
// hostile question folder can neither stall the reading nor bring in other files. Returns an
// empty array and the reason (Japanese, for the user, naming the file as `what`) when the file
// cannot be used.
QByteArray read_file_inside(const QString& folder, const QString& name, const QString& what, QString* reason,
                            qint64 limit);

inline QByteArray read_figure_file(const QString& folder, const QString& name, QString* reason,
                                   qint64 limit = max_figure_file_bytes) {
    return read_file_inside(folder, name, QStringLiteral("図"), reason, limit);
}

}  // namespace data
