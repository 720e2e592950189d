#include "core/data/connection.h"

#include <QFileInfo>

#include "core/data/data_error.h"
#include "core/data/sqlite_api.h"

namespace data {

namespace {

sqlite3* open_keyed(const QString& path, const QString& password, int flags, int page_size) {
    sqlite3* db = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        sqlite3_close(db);
        throw DataError("open: " + message, code);
    }
    // The page size goes in as the default before the key, so that a database attached with a
    // key (the compacted copy) gets the same one.
    const QByteArray pragma = "pragma cipher_default_page_size = " + QByteArray::number(page_size);
    const QByteArray key = password.toUtf8();
    if (sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        const int code = sqlite3_extended_errcode(db);
        sqlite3_close(db);
        throw DataError("key: " + message, code);
    }
    // The key is only checked when the first page is read: a wrong password or a file that is
    // no database fails here, before anything could be written.
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        const int code = sqlite3_extended_errcode(db);
        sqlite3_close(db);
        throw DataError("open: " + message, code);
    }
    return db;
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const QString& path, const QString& password, Mode mode) {
    if (mode != Mode::create && !QFileInfo(path).isFile()) {
        throw DataError("no database file at " + path.toStdString());
    }
    const int flags = mode == Mode::read_only ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | (mode == Mode::create ? SQLITE_OPEN_CREATE : 0);
    try {
        // 4 KB cipher pages: a quarter of the encryption calls of SQLCipher's 1 KB default,
        // which is where copying and compacting the file spend their time.
        return std::unique_ptr<Connection>(new Connection(open_keyed(path, password, flags, 4096), path));
    } catch (const DataError&) {
        if (mode == Mode::create) {
            throw;
        }
        // A database written with the library's default page size still opens.
        return std::unique_ptr<Connection>(new Connection(open_keyed(path, password, flags, 1024), path));
    }
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::exec(const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DataError("exec: " + message, sqlite3_extended_errcode(db_));
    }
}

Statement Connection::prepare(const QString& sql) { return Statement(db_, sql); }

qint64 Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

bool Connection::intact(Check depth) {
    Statement check = prepare(depth == Check::full ? "pragma integrity_check(1)" : "pragma quick_check(1)");
    return check.step() && check.column(0).toString() == "ok";
}

void Connection::rekey(const QString& password) {
    const QByteArray key = password.toUtf8();
    if (sqlite3_rekey(db_, key.constData(), int(key.size())) != SQLITE_OK) {
        throw DataError("rekey: " + std::string(sqlite3_errmsg(db_)), sqlite3_extended_errcode(db_));
    }
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.exec("begin"); }

Transaction::~Transaction() {
    if (done_) {
        return;
    }
    // After a failed write (a full disk most of all) SQLite may already have given the
    // transaction up itself, leaving the journal beside the file to be played back at the next
    // read, and the file grown meanwhile. One read now plays it back, so that whoever reports
    // the failure finds the file as it was.
    for (const char* sql : {"rollback", "select count(*) from sqlite_master"}) {
        try {
            connection_.exec(sql);
        } catch (const DataError&) {
            // Nothing more can be done from a destructor; the journal undoes it at next open.
        }
    }
}

void Transaction::commit() {
    connection_.exec("commit");
    done_ = true;
}

}  // namespace data
