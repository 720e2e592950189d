#include "core/app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Readable by all, so that another user sharing a portable folder can open and lock it too.
constexpr mode_t lock_file_mode = 0644;

QString quoted_name(const QString& path) { return "「" + QFileInfo(path).fileName() + "」"; }

// Why the lock file could not be opened, from open(2)'s error.
QString open_problem(int error, const QString& path) {
    const QString name = "ロックファイル" + quoted_name(path);
    switch (error) {
        case ELOOP:
            return name + "がシンボリックリンクです。取り除いてください";
        case EISDIR:
            return name + "の場所にフォルダーがあります。取り除いてください";
        case EACCES:
        case EPERM:
            return QFileInfo::exists(path) || QFileInfo(path).isSymLink()
                       ? name + "を開く権限がありません（ほかのユーザーのファイルです）"
                       : "フォルダー「" + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) +
                             "」に" + name + "を作る権限がありません";
        case ENOENT:
        case ENOTDIR:
            return "フォルダー「" + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + "」がありません";
        case EROFS:
            return "読み取り専用の場所なので" + name + "を作れません";
        default:
            return name + "を開けません（" + QString::fromLocal8Bit(std::strerror(error)) + "）";
    }
}

}  // namespace

QString SingleInstance::lock_path_for(const QString& data_folder) {
    return QDir(data_folder).filePath(lock_file_name);
}

SingleInstance::SingleInstance(const QString& data_folder) : lock_path_(lock_path_for(data_folder)) {
    const QByteArray path = QFile::encodeName(lock_path_);
    // A few rounds at most: each one that ends without a verdict means the file was removed by a
    // copy that was just letting go of it.
    for (int round = 0; round < 8; ++round) {
        // Read-only is enough for flock. Never through a symbolic link, and never waiting: a FIFO in
        // the lock's place would otherwise hold the start until something writes to it.
        const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                              lock_file_mode);
        if (fd < 0) {
            problem_ = open_problem(errno, lock_path_);
            state_ = State::failed;
            return;
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            problem_ = "ロックファイル" + quoted_name(lock_path_) + "がふつうのファイルではありません（FIFO など）。取り除いてください";
            state_ = State::failed;
            return;
        }
        // A restrictive umask would leave the file readable by its maker alone, and every other
        // user of the folder refused for as long as it stays.
        if (locked.st_uid == ::geteuid() && (locked.st_mode & 07777) != lock_file_mode) {
            ::fchmod(fd, lock_file_mode);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            state_ = error == EWOULDBLOCK ? State::busy : State::failed;
            if (state_ == State::failed) {
                problem_ = "ロックファイル" + quoted_name(lock_path_) + "をロックできません（" +
                           QString::fromLocal8Bit(std::strerror(error)) + "）";
            }
            return;
        }
        // The holder before us may have removed the file between our open and our lock: a lock on
        // a file that no longer has the name guards nothing, so it counts only when the name still
        // leads to the locked file.
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            fd_ = fd;
            state_ = State::held;
            return;
        }
        ::close(fd);
    }
    problem_ = "ロックファイル" + quoted_name(lock_path_) + "が作られては消され、ロックできません";
    state_ = State::failed;
}

SingleInstance::State SingleInstance::lock_database(const QString& database_path) {
    if (state_ != State::held || database_fd_ >= 0) {
        return state_;
    }
    // Through every link: the lock belongs to the file the name leads to. Never waiting, as above.
    const int fd = ::open(QFile::encodeName(database_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !QFileInfo(database_path).isSymLink()) {
            return state_;  // nothing there yet to share
        }
        problem_ = error == EACCES ? quoted_name(database_path) + "を読む権限がありません"
                                   : quoted_name(database_path) + "を開けません（" +
                                         QString::fromLocal8Bit(std::strerror(error)) + "）";
        state_ = State::failed;
        return state_;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem_ = quoted_name(database_path) + "がファイルではありません（フォルダーなどが置かれています）";
        state_ = State::failed;
        return state_;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            state_ = State::busy;
        } else {
            problem_ = quoted_name(database_path) + "をロックできません（" +
                       QString::fromLocal8Bit(std::strerror(error)) + "）";
            state_ = State::failed;
        }
        return state_;
    }
    database_fd_ = fd;
    return state_;
}

SingleInstance::~SingleInstance() {
    if (database_fd_ >= 0) {
        ::close(database_fd_);
    }
    if (fd_ >= 0) {
        // The name goes first, while the lock is still held: a copy that opened the file before
        // finds it locked, one that comes after makes a new file.
        ::unlink(QFile::encodeName(lock_path_).constData());
        ::close(fd_);
    }
}

}  // namespace app
