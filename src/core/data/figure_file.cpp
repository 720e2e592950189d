#include "core/data/figure_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

QByteArray read_file_inside(const QString& folder, const QString& name, const QString& what, QString* reason,
                            qint64 limit) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(QDir(folder).filePath(name)).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty()) {
        return refuse(reason, what + "のファイルを読めません: " + name);
    }
    if (!path.startsWith(root + '/')) {
        return refuse(reason, what + "のファイルがフォルダーの外を指しています: " + name);
    }
    // Non-blocking, so that opening a FIFO does not wait for a writer; the links are resolved
    // already, so the last part of the name must be no link now.
    Descriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        return refuse(reason, what + "のファイルを読めません: " + name);
    }
    if (!S_ISREG(st.st_mode)) {
        return refuse(reason, what + "のファイルがふつうのファイルではありません: " + name);
    }
    if (st.st_size > limit) {
        return refuse(reason, what + QString("のファイルが大きすぎます (%1 MB まで): ").arg(limit / (1024 * 1024)) + name);
    }
    // The file may grow while it is read: never more than the limit, and one byte beyond tells.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return refuse(reason, what + "のファイルを読めません: " + name);
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    if (got > st.st_size) {
        return refuse(reason, what + "のファイルが読んでいる間に変わりました: " + name);
    }
    bytes.truncate(got);
    return bytes;
}

}  // namespace data
