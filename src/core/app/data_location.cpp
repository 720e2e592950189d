#include "core/app/data_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/app_context.h"

#ifndef SORANOTE_INSTALLED_DATA
#define SORANOTE_INSTALLED_DATA "../share/soranote"
#endif

namespace app {

namespace {

bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// The user's folder holds marks and the settings with the database password: its owner's alone.
bool make_private_folder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    return ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0 ||
           (errno == EEXIST && QFileInfo(folder).isDir());
}

bool write_all(int fd, const char* bytes, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size_t(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= n;
    }
    return true;
}

// Copies `from` to `to` through a working name beside `to`, readable and writable by the owner
// only, and flushed to disk before the rename gives it its name.
bool copy_private(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray working = QFile::encodeName(to + ".part");
    const int fd = ::open(working.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;  // a working file left by an interrupted start may have others
    QByteArray chunk;
    while (ok && !source.atEnd()) {
        chunk = source.read(1 << 20);
        ok = source.error() == QFileDevice::NoError && write_all(fd, chunk.constData(), chunk.size());
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(working.constData(), QFile::encodeName(to).constData()) == 0;
    if (!ok) {
        ::unlink(working.constData());
    }
    return ok;
}

bool fill_from_template(const DataLocation& where) {
    const QDir folder(where.folder);
    const QDir from(where.template_folder);
    const QString database = AppContext::data_file_name();
    if (!folder.exists(database)) {
        // A fresh database comes with the settings that open it; the database goes last, since
        // its presence is what marks the folder as filled.
        return copy_private(from.filePath(settings_file_name), folder.filePath(settings_file_name)) &&
               copy_private(from.filePath(database), folder.filePath(database));
    }
    if (!folder.exists(settings_file_name)) {
        return copy_private(from.filePath(settings_file_name), folder.filePath(settings_file_name));
    }
    return true;
}

}  // namespace

DataLocation choose_data_location(const QString& program_folder, const QString& user_folder,
                                  const QString& installed_folder) {
    const QString database = QDir(program_folder).filePath(AppContext::data_file_name());
    if (QFileInfo(database).isFile()) {
        // SQLite writes its journal beside the database, and the maintenance its working copies:
        // the folder must be writable as well as the file.
        if (writable(database) && writable(program_folder)) {
            return {program_folder, {}};
        }
        return {user_folder, program_folder};
    }
    return {user_folder, installed_folder};
}

QString installed_template_folder(const QString& program_folder) {
    return QDir::cleanPath(QDir(program_folder).absoluteFilePath(QStringLiteral(SORANOTE_INSTALLED_DATA)));
}

QString user_data_folder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

ClaimOutcome claim_data_folder(const DataLocation& where, std::unique_ptr<SingleInstance>& lock) {
    if (where.folder.isEmpty()) {
        return ClaimOutcome::unusable;
    }
    if (!where.portable()) {
        // Nothing is made for a template that is not there.
        const bool filled = QFileInfo::exists(QDir(where.folder).filePath(AppContext::data_file_name()));
        const QFileInfo template_database(QDir(where.template_folder).filePath(AppContext::data_file_name()));
        if (!filled && !(template_database.isFile() && template_database.isReadable())) {
            return ClaimOutcome::unusable;
        }
        if (!make_private_folder(where.folder)) {
            return ClaimOutcome::unusable;
        }
    }
    lock = std::make_unique<SingleInstance>(where.folder);
    switch (lock->state()) {
        case SingleInstance::State::busy:
            return ClaimOutcome::running;
        case SingleInstance::State::failed:
            return ClaimOutcome::unusable;
        case SingleInstance::State::held:
            break;
    }
    if (!where.portable() && !fill_from_template(where)) {
        return ClaimOutcome::unusable;
    }
    return ClaimOutcome::ready;
}

}  // namespace app
