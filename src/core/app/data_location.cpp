#include "core/app/data_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <array>
#include <functional>

#include "core/app/app_context.h"
#include "core/app/program_config.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"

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

bool flush_file(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Copies `from` to `to` through a working name beside `to`, readable and writable by the owner
// only, and flushed to disk before the rename gives it its name. `adjust`, when given, changes the
// working copy before that.
bool copy_private(const QString& from, const QString& to, const std::function<bool(const QString&)>& adjust = {}) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString working_name = to + ".part";
    const QByteArray working = QFile::encodeName(working_name);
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
    if (ok && adjust) {
        ok = adjust(working_name) && ::chmod(working.constData(), 0600) == 0 && flush_file(working_name);
    }
    ok = ok && ::rename(working.constData(), QFile::encodeName(to).constData()) == 0;
    if (!ok) {
        ::unlink(working.constData());
        ::unlink((working + "-journal").constData());
    }
    return ok;
}

// 256 bits from the system's source of randomness, as hexadecimal text.
QString fresh_hex() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words).toHex();
}

// A random key as the settings file holds it: SQLCipher's raw form, used as the key itself. The
// 64,000 rounds of key derivation that make a guessed password expensive buy nothing for 256
// random bits, and they are most of the start's work on a small bank.
QString fresh_password() { return "x'" + fresh_hex() + "'"; }

bool is_plain_hex_key(const QString& password) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(password).hasMatch();
}

bool set_password(const QString& ini_path, const QString& password) {
    QSettings ini(ini_path, QSettings::IniFormat);
    ini.setValue("database/password", password);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool rekey_database(const QString& path, const QString& old_password, const QString& new_password) {
    try {
        data::Connection::open(path, old_password)->rekey(new_password);
        // Only a copy that opens with its new password may take the database's name.
        return data::Connection::open(path, new_password)->intact(data::Connection::Check::quick);
    } catch (const data::DataError&) {
        return false;
    }
}

bool opens_with(const QString& path, const QString& password) {
    try {
        data::Connection::open(path, password, data::Connection::Mode::read_only);
        return true;
    } catch (const data::DataError&) {
        return false;
    }
}

bool flush_folder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// A user's copy made before copies had passwords of their own is still under the template's: it
// gets its own now, a random raw key. A copy keyed by an earlier version with its own random
// password (64 hexadecimal digits, put through the key derivation) moves to the same digits as a
// raw key. The copy under the new key is made first under a working name; then the
// settings take the new password; then that copy replaces the database. A start that finds the
// working copy finishes the move when the settings already open it and the database does not,
// and otherwise removes it, so every stop leaves a database its settings open. Until the settings
// change, a failure leaves the copy as it was; after, the start is refused (the next one finishes).
QString move_to_own_password(const DataLocation& where, const std::optional<QString>& template_password) {
    const QDir folder(where.folder);
    const QString database = folder.filePath(AppContext::data_file_name());
    const QString settings = folder.filePath(settings_file_name);
    const QString moved = database + ".rekey";
    const QString cannot_finish = "問題データベース「" + QDir::toNativeSeparators(database) +
                                  "」を新しいパスワードのものに置き換えられません";
    const std::optional<QString> password = read_database_password(settings);
    if (QFileInfo::exists(moved)) {
        if (password && opens_with(moved, *password) && !opens_with(database, *password)) {
            if (::rename(QFile::encodeName(moved).constData(), QFile::encodeName(database).constData()) != 0) {
                return cannot_finish;
            }
            flush_folder(where.folder);
        } else {
            QFile::remove(moved);
            QFile::remove(moved + "-journal");
        }
    }
    if (!password) {
        return QString();
    }
    QString fresh;
    if (template_password && *password == *template_password) {
        fresh = fresh_password();
    } else if (is_plain_hex_key(*password)) {
        fresh = "x'" + *password + "'";
    } else {
        return QString();  // a raw key already, or a password the user chose
    }
    if (!copy_private(database, moved, [&](const QString& working) {
            return rekey_database(working, *password, fresh);
        })) {
        return QString();  // still under its old key, which its settings hold
    }
    if (!copy_private(settings, settings, [&](const QString& working) { return set_password(working, fresh); })) {
        QFile::remove(moved);
        return QString();
    }
    if (::rename(QFile::encodeName(moved).constData(), QFile::encodeName(database).constData()) != 0) {
        return cannot_finish;
    }
    flush_folder(where.folder);
    return QString();
}

// Fills the user's folder from the template; the plain reason when that cannot be done.
QString fill_from_template(const DataLocation& where) {
    const QDir folder(where.folder);
    const QDir from(where.template_folder);
    const QString database = AppContext::data_file_name();
    const QString cannot_copy = "インストールされた問題データベースと設定ファイルを「" +
                                QDir::toNativeSeparators(where.folder) + "」にコピーできません";
    const std::optional<QString> template_password = read_database_password(from.filePath(settings_file_name));
    if (!folder.exists(database)) {
        // A fresh database comes with the settings that open it; the database goes last, since
        // its presence is what marks the folder as filled. Its password is the user's own.
        if (!template_password) {
            return cannot_copy;
        }
        const QString password = fresh_password();
        const bool filled =
            copy_private(from.filePath(settings_file_name), folder.filePath(settings_file_name),
                         [&](const QString& working) { return set_password(working, password); }) &&
            copy_private(from.filePath(database), folder.filePath(database), [&](const QString& working) {
                return rekey_database(working, *template_password, password);
            });
        return filled ? QString() : cannot_copy;
    }
    if (!folder.exists(settings_file_name)) {
        // The template's settings open only a copy still under the template's password (one made
        // before each copy got its own); the password of any other went with the lost file.
        if (!template_password || !opens_with(folder.filePath(database), *template_password)) {
            return "設定ファイル「" + QDir::toNativeSeparators(folder.filePath(settings_file_name)) +
                   "」がありません。問題データベースのパスワードはその中にしかありません";
        }
        if (!copy_private(from.filePath(settings_file_name), folder.filePath(settings_file_name))) {
            return cannot_copy;
        }
    }
    return move_to_own_password(where, template_password);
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

ClaimOutcome claim_data_folder(const DataLocation& where, std::unique_ptr<SingleInstance>& lock, QString* reason) {
    const auto unusable = [&](const QString& why) {
        if (reason) {
            *reason = why;
        }
        return ClaimOutcome::unusable;
    };
    if (where.folder.isEmpty()) {
        return unusable("データを置くフォルダーが分かりません（ホームフォルダーが設定されていません）");
    }
    if (!where.portable()) {
        // Nothing is made for a template that is not there.
        const bool filled = QFileInfo::exists(QDir(where.folder).filePath(AppContext::data_file_name()));
        const QFileInfo template_database(QDir(where.template_folder).filePath(AppContext::data_file_name()));
        if (!filled && !(template_database.isFile() && template_database.isReadable())) {
            return unusable(QString());
        }
        if (!make_private_folder(where.folder)) {
            return unusable("フォルダー「" + QDir::toNativeSeparators(where.folder) + "」を作れません");
        }
    }
    const auto verdict = [&](SingleInstance::State state) {
        return state == SingleInstance::State::busy ? ClaimOutcome::running
               : state == SingleInstance::State::held ? ClaimOutcome::ready
                                                        : unusable(lock->problem());
    };
    lock = std::make_unique<SingleInstance>(where.folder);
    if (!lock->acquired()) {
        return verdict(lock->state());
    }
    if (!where.portable()) {
        if (const QString problem = fill_from_template(where); !problem.isEmpty()) {
            return unusable(problem);
        }
    }
    // Only now is there surely a database to lock: the first start has just made it.
    return verdict(lock->lock_database(QDir(where.folder).filePath(AppContext::data_file_name())));
}

QString claim_message(ClaimOutcome outcome, const QString& reason) {
    switch (outcome) {
        case ClaimOutcome::ready:
            return QString();
        case ClaimOutcome::running:
            return "「Soranote」はすでに起動しています  ";
        case ClaimOutcome::unusable:
            return reason.isEmpty() ? "問題データベースが見つかりません  "
                                    : "問題データベースを使う準備ができません。\n" + reason + "  ";
    }
    return QString();
}

}  // namespace app
