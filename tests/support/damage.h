#pragma once

// Ways of damaging a test's database file as a disk or another program might. Header-only.

#include <QFile>
#include <QString>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "support/program_folder.h"

namespace testing_support {

inline void run_sql_on(const QString& database, const QString& sql) {
    auto c = data::Connection::open(database, test_password);
    c->exec(sql);
}

// Replaces one of the program's tables by a copy without `field`, its rows kept.
inline void drop_field(const QString& database, const QString& table, const QString& field) {
    QStringList kept = table == data::table::settings ? data::settings_fields() : data::subject_fields();
    kept.removeAll(field);
    QStringList quoted;
    for (const QString& f : kept) {
        quoted << data::quoted(f);
    }
    run_sql_on(database, "create table t as select " + quoted.join(", ") + " from " + data::quoted(table) +
                             "; drop table " + data::quoted(table) + "; alter table t rename to " +
                             data::quoted(table));
}

inline qint64 page_size_of(const QString& database) {
    auto c = data::Connection::open(database, test_password);
    data::Statement size = c->prepare("pragma page_size");
    size.step();
    return size.column(0).toLongLong();
}

// The first page of a table, 1-based as SQLite counts pages.
inline qint64 root_page_of(const QString& database, const QString& table_name) {
    auto c = data::Connection::open(database, test_password);
    data::Statement root = c->prepare("select rootpage from sqlite_master where type = 'table' and name = ?");
    root.bind(1, table_name);
    return root.step() ? root.column(0).toLongLong() : 0;
}

// Inverts `count` bytes from `offset` on.
inline bool flip_bytes(const QString& path, qint64 offset, int count = 16) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || offset + count > f.size()) {
        return false;
    }
    f.seek(offset);
    QByteArray bytes = f.read(count);
    for (char& b : bytes) {
        b = char(~b);
    }
    f.seek(offset);
    return f.write(bytes) == count;
}

// Inverts bytes in the middle of page `page` (1-based).
inline bool flip_page(const QString& database, qint64 page) {
    const qint64 size = page_size_of(database);
    return page > 0 && flip_bytes(database, (page - 1) * size + size / 2);
}

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool truncate_to(const QString& path, qint64 size) { return QFile::resize(path, size); }

}  // namespace testing_support
