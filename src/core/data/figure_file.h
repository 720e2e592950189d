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

// The same file, opened under the same rules and read a piece at a time, so that a large file is
// never held whole. A refusal closes it and gives the reason as read_file_inside words it.
class FileInside {
public:
    FileInside(const QString& folder, const QString& name, const QString& what, QString* reason, qint64 limit);
    ~FileInside();
    FileInside(const FileInside&) = delete;
    FileInside& operator=(const FileInside&) = delete;

    bool is_open() const { return fd_ >= 0; }
    qint64 size() const { return size_; }
    // Up to `most` bytes; empty at the end. A file that grows while it is read is refused.
    QByteArray read(qint64 most, QString* reason);

private:
    void close();
    QString name_;
    QString what_;
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 done_ = 0;
};

inline QByteArray read_figure_file(const QString& folder, const QString& name, QString* reason,
                                   qint64 limit = max_figure_file_bytes) {
    return read_file_inside(folder, name, QStringLiteral("図"), reason, limit);
}

}  // namespace data
