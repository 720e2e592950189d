#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace data {

// A prepared statement. Values only ever reach SQL through bind().
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Binds 1-based parameter i. A null or invalid QVariant binds NULL; bool binds 0/1.
    Statement& bind(int i, const QVariant& value);
    // Steps once: true while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int column_count() const;
    QString column_name(int i) const;
    // NULL reads as an invalid QVariant, integers as qint64, reals as double, text as QString,
    // blobs as QByteArray.
    QVariant column(int i) const;

private:
    [[noreturn]] void fail(const char* what) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace data
