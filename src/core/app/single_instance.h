#pragma once

#include <QString>

namespace app {

// The lock of a data folder (the folder that holds the question database) for as long as one
// program uses it: the running program, or the bank tool while it rewrites the database.
//
// It is a kernel lock (flock) on the file "soranote.lock" in that folder, so it depends on the
// folder alone, whatever the environment of the process, and it vanishes with the process
// however that ends: a killed copy never blocks the next start. The file itself is removed when
// the lock is let go; one left by a killed copy is simply locked again.
class SingleInstance {
public:
    enum class State {
        held,    // this process has the folder to itself
        busy,    // another process holds the lock
        failed,  // no lock could be made (no such folder, no way to create the file, no lock support)
    };

    explicit SingleInstance(const QString& data_folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State state() const { return state_; }
    bool acquired() const { return state_ == State::held; }
    const QString& lock_path() const { return lock_path_; }

    static inline const QString lock_file_name = QStringLiteral("soranote.lock");
    static QString lock_path_for(const QString& data_folder);

private:
    QString lock_path_;
    int fd_ = -1;
    State state_ = State::failed;
};

}  // namespace app
