#pragma once

#include <QString>
#include <memory>

#include "core/data/statement.h"

struct sqlite3;

namespace data {

// One keyed SQLCipher database file. Opening an existing file never creates or changes it, so a
// wrong password or a foreign file is reported without touching anything on disk.
class Connection {
public:
    // read_only: SQLite itself refuses every write, so a reader can never change the file.
    enum class Mode { existing, create, read_only };

    static std::unique_ptr<Connection> open(const QString& path, const QString& password,
                                            Mode mode = Mode::existing);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const QString& sql);
    Statement prepare(const QString& sql);
    qint64 last_insert_rowid() const;
    // SQLite's check of the whole file: `full` also compares every index and constraint with the
    // rows, `quick` only reads every page in use. False, or a DataError that is damaged(), when
    // the file is damaged; reads only.
    enum class Check { full, quick };
    bool intact(Check depth = Check::full);
    // Encrypts the whole file anew under `password` (every page is rewritten in one transaction).
    void rekey(const QString& password);
    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

private:
    Connection(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    QString path_;
};

// Runs a block of writes as one transaction; rolls back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& connection_;
    bool done_ = false;
};

}  // namespace data
