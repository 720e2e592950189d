#include "core/app/single_instance.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

QString SingleInstance::lock_path_for(const QString& data_folder) {
    return QDir(data_folder).filePath(lock_file_name);
}

SingleInstance::SingleInstance(const QString& data_folder) : lock_path_(lock_path_for(data_folder)) {
    const QByteArray path = QFile::encodeName(lock_path_);
    // A few rounds at most: each one that ends without a verdict means the file was removed by a
    // copy that was just letting go of it.
    for (int round = 0; round < 8; ++round) {
        // Read-only is enough for flock, and readable by all, so that a file left by another user
        // sharing a portable folder can still be locked; never through a symbolic link.
        const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            state_ = State::failed;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            state_ = error == EWOULDBLOCK ? State::busy : State::failed;
            return;
        }
        // The holder before us may have removed the file between our open and our lock: a lock on
        // a file that no longer has the name guards nothing, so it counts only when the name still
        // leads to the locked file.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::lstat(path.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            fd_ = fd;
            state_ = State::held;
            return;
        }
        ::close(fd);
    }
    state_ = State::failed;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        // The name goes first, while the lock is still held: a copy that opened the file before
        // finds it locked, one that comes after makes a new file.
        ::unlink(QFile::encodeName(lock_path_).constData());
        ::close(fd_);
    }
}

}  // namespace app
