/*
 * Opens a file named relative to a folder only when, with every link resolved, it lies inside that
 * folder, is a regular file and is no larger than a limit, then reads it through POSIX calls.
 * FileInside keeps the descriptor, the size seen at opening and the count of bytes read. Any
 * refusal closes the descriptor, so is_open tells afterwards whether the file can still be used.
 * read_file_inside asks for one byte more than that size in a single read, so a file that grew
 * after opening is refused.
 */
#include "core/data/figure_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

QByteArray refuse(QString* reason, const QString& why) {
    if (reason) {
        *reason = why;
    }
    return {};
}

}  // namespace

FileInside::FileInside(const QString& folder, const QString& name, const QString& what, QString* reason,
                       qint64 limit)
    : name_(name), what_(what) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(QDir(folder).filePath(name)).canonicalFilePath();
    // canonicalFilePath gives an empty string for a path that does not exist, so a missing folder
    // or file is refused here.
    if (root.isEmpty() || path.isEmpty()) {
        refuse(reason, what + "のファイルを読めません: " + name);
        return;
    }
    // The added '/' keeps a sibling such as "figs2" from passing for "figs", and it refuses the
    // folder itself.
    if (!path.startsWith(root + '/')) {
        refuse(reason, what + "のファイルがフォルダーの外を指しています: " + name);
        return;
    }
    // Non-blocking, so that opening a FIFO does not wait for a writer; the links are resolved
    // already, so the last part of the name must be no link now.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        close();
        refuse(reason, what + "のファイルを読めません: " + name);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        close();
        refuse(reason, what + "のファイルがふつうのファイルではありません: " + name);
        return;
    }
    if (st.st_size > limit) {
        close();
        refuse(reason, what + QString("のファイルが大きすぎます (%1 MB まで): ").arg(limit / (1024 * 1024)) + name);
        return;
    }
    size_ = st.st_size;
}

FileInside::~FileInside() { close(); }

void FileInside::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

QByteArray FileInside::read(qint64 most, QString* reason) {
    // The file may grow while it is read: never more than its size, and one byte beyond tells.
    const qint64 wanted = std::min(most, size_ - done_ + 1);
    // With 100 bytes at opening and none read, a most of 101 sizes this for 101 bytes, and a 101st
    // byte would push done_ past size_ below. Once done_ equals size_, one byte is still asked
    // for, so the end shows as a read of 0.
    QByteArray bytes(qsizetype(std::max<qint64>(wanted, 0)), Qt::Uninitialized);
    qsizetype got = 0;
    while (fd_ >= 0 && got < bytes.size()) {
        const ssize_t n = ::read(fd_, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close();
            return refuse(reason, what_ + "のファイルを読めません: " + name_);
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    done_ += got;
    if (done_ > size_) {
        close();
        return refuse(reason, what_ + "のファイルが読んでいる間に変わりました: " + name_);
    }
    bytes.truncate(got);
    return bytes;
}

QByteArray read_file_inside(const QString& folder, const QString& name, const QString& what, QString* reason,
                            qint64 limit) {
    FileInside file(folder, name, what, reason, limit);
    if (!file.is_open()) {
        return {};
    }
    QByteArray bytes = file.read(file.size() + 1, reason);
    return file.is_open() ? bytes : QByteArray();
}

}  // namespace data
