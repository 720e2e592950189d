#pragma once

#include <QString>

namespace app {

// The lock of a data folder (the folder that holds the question database) and of the database
// file itself for as long as one program uses them: the running program, or the bank tool while
// it reads or rewrites the database.
//
// Both are kernel locks (flock), so they depend on the files alone, whatever the environment of
// the process, and they vanish with the process however that ends: a killed copy never blocks the
// next start. The folder's lock is on the file "soranote.lock" in that folder; the file is removed
// when the lock is let go, and one left by a killed copy is simply locked again. The database's
// lock is on the file its name leads to, through any symbolic link, so that a second folder whose
// database is a link (symbolic or hard) to this one is refused as well.
class SingleInstance {
public:
    enum class State {
        held,    // this process has the folder (and the database, once locked) to itself
        busy,    // another process holds the lock
        failed,  // no lock could be made; problem() says why
    };

    explicit SingleInstance(const QString& data_folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Locks the database file as well, once the folder is held. A database that is not there yet
    // (a build writes it) needs no lock beyond the folder's. The lock is let go with the folder's:
    // only when no connection has the file inside a transaction, since closing any descriptor of
    // a file drops every POSIX lock the process has on it, SQLite's among them.
    State lock_database(const QString& database_path);

    State state() const { return state_; }
    bool acquired() const { return state_ == State::held; }
    const QString& lock_path() const { return lock_path_; }
    // Why no lock could be made, in plain Japanese; empty unless failed.
    const QString& problem() const { return problem_; }

    static inline const QString lock_file_name = QStringLiteral("soranote.lock");
    static QString lock_path_for(const QString& data_folder);

private:
    QString lock_path_;
    int fd_ = -1;
    int database_fd_ = -1;
    State state_ = State::failed;
    QString problem_;
};

}  // namespace app
