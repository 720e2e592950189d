#include "core/data/compaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/renumber.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"

namespace data {

namespace {

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

[[noreturn]] void fail(const std::string& what) {
    throw DataError(what + ": " + std::strerror(errno));
}

// What a faithful copy must have as well: every table with its row count, and every index,
// trigger and view by its definition. Read from the file itself, so that a table added later is
// verified without being listed here.
std::vector<std::pair<QString, QString>> contents(Connection& connection) {
    std::vector<std::pair<QString, QString>> items;
    Statement objects =
        connection.prepare("select type, name, coalesce(sql, '') from sqlite_master where name not like 'sqlite_%' "
                           "order by type, name");
    QStringList tables;
    while (objects.step()) {
        const QString type = objects.column(0).toString();
        const QString name = objects.column(1).toString();
        items.emplace_back(type + ' ' + name, objects.column(2).toString());
        if (type == "table") {
            tables << name;
        }
    }
    for (const QString& t : tables) {
        Statement count = connection.prepare("select count(*) from " + quoted(t));
        if (!count.step()) {
            throw DataError("no row count for " + t.toStdString());
        }
        items.emplace_back("rows " + t, count.column(0).toString());
        // The explanations are long texts: their lengths show that none was cut or lost.
        for (const QString& f : explanation_fields()) {
            if (is_subject_table(t) && has_column(connection, t, f)) {
                Statement length = connection.prepare("select total(length(" + quoted(f) + ")), count(" +
                                                      quoted(f) + ") from " + quoted(t));
                length.step();
                items.emplace_back(f + ' ' + t, length.column(0).toString() + '/' + length.column(1).toString());
            }
        }
    }
    return items;
}

// Removes one of our working names. unlink(2) refuses a folder, so a folder standing in the
// way ends the compaction instead of being emptied.
void remove_name(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        fail("cannot remove " + path);
    }
}

void fsync_file(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot open " + path);
    }
    // The copy takes the database's place, so it takes its permissions too.
    int rc = ::fchmod(fd, mode & 07777);
    if (rc == 0) {
        rc = ::fsync(fd);
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (rc != 0) {
        fail("cannot flush " + path);
    }
}

void fsync_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot open " + path);
    }
    const int rc = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (rc != 0) {
        fail("cannot flush " + path);
    }
}

// The copies and their journals. A journal left beside a copy would be played back into the next
// file made under its name.
std::vector<std::string> leftovers_in(const QDir& dir) {
    const std::string working = native(dir.filePath(working_copy_name));
    const std::string compacted = native(dir.filePath(compacted_copy_name));
    return {compacted, compacted + "-journal", working, working + "-journal"};
}

// Whether a trigger of the file may fire when a row's 番号 is updated: an update trigger without a
// column list, or with 番号 in it. Unsure (a name that reads like an event) counts as yes.
bool fires_on_number_update(const QString& trigger_sql) {
    static const QRegularExpression begin("\\bbegin\\b", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression event("\\b(insert|delete|update)\\b", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update_of("\\bupdate\\s+of\\s+(.*)\\son\\s",
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QString head = trigger_sql.left(int(begin.match(trigger_sql).capturedStart()));
    int updates = 0;
    int events = 0;
    for (auto it = event.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++events;
        updates += m.captured(1).compare("update", Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    if (events != 1) {
        return true;
    }
    if (updates == 0) {
        return false;
    }
    const QRegularExpressionMatch columns = update_of.match(head);
    return !columns.hasMatch() || columns.captured(1).contains(field::number);
}

// The tables of `renumber` that a trigger watches for updates of 番号.
QStringList watching_number(Connection& source, const QStringList& renumber) {
    QStringList watched;
    Statement triggers = source.prepare("select tbl_name, sql from main.sqlite_master where type = 'trigger'");
    while (triggers.step()) {
        const QString table = triggers.column(0).toString();
        if (renumber.contains(table) && fires_on_number_update(triggers.column(1).toString())) {
            watched << table;
        }
    }
    return watched;
}

// Writes the database of `source` into the attached database `compacted` as sqlcipher_export()
// does (tables, indexes, rows, the AUTOINCREMENT counters, then triggers and views, and the
// header's user version and application id), except that the rows of the subject tables in `inserted` go in
// with their new 番号 (renumber_by_example_number's numbering), so that no row is written twice.
void export_renumbered(Connection& source, const QStringList& inserted) {
    const QString target = quoted(QStringLiteral("compacted"));
    const auto each = [&](const QString& query, const std::function<void(Statement&)>& row) {
        Statement rows = source.prepare(query);
        while (rows.step()) {
            row(rows);
        }
    };
    const auto from_target = [&](const QString& sql, const QString& prefix) {
        if (!sql.startsWith(prefix)) {
            throw DataError("unexpected schema text: " + sql.left(40).toStdString());
        }
        return prefix + target + '.' + sql.mid(prefix.size());
    };
    QStringList statements;
    each("select sql from main.sqlite_master where type = 'table' and name != 'sqlite_sequence' and rootpage > 0 "
         "order by rowid",
         [&](Statement& r) { statements << from_target(r.column(0).toString(), "CREATE TABLE "); });
    each("select sql from main.sqlite_master where type = 'index' and sql is not null order by rowid",
         [&](Statement& r) {
             const QString sql = r.column(0).toString();
             statements << from_target(sql, sql.startsWith("CREATE UNIQUE INDEX ") ? "CREATE UNIQUE INDEX "
                                                                                     : "CREATE INDEX ");
         });
    for (const QString& sql : statements) {
        source.exec(sql);
    }

    // Names first: a table is dropped below, which SQLite refuses while a statement still reads.
    QStringList tables;
    each("select name from main.sqlite_master where type = 'table' and name != 'sqlite_sequence' and rootpage > 0 "
         "order by rowid",
         [&](Statement& r) { tables << r.column(0).toString(); });
    for (const QString& name : tables) {
        const QString table = quoted(name);
        if (!inserted.contains(name)) {
            source.exec("insert into " + target + '.' + table + " select * from main." + table);
            continue;
        }
        // The new number of each row is its place in the numbering order: the rows go into a list
        // in that order, and a row's place is its key there.
        const QString order = quoted(QStringLiteral("番号付け"));
        source.exec("drop table if exists temp." + order);
        source.exec("create temp table " + order + " (n integer primary key, id integer unique)");
        source.exec("insert into temp." + order + " (id) select rowid from main." + table + ' ' + numbering_order());
        QStringList columns;
        QStringList values;
        each("pragma main.table_info(" + table + ")", [&](Statement& c) {
            const QString column = c.column(1).toString();
            columns << quoted(column);
            values << (column == field::number ? QString("o.n") : "s." + quoted(column));
        });
        // Rows in the order of their row ids, with their row ids, as the plain copy keeps them.
        source.exec("insert into " + target + '.' + table + " (rowid, " + columns.join(", ") + ") select s.rowid, " +
                    values.join(", ") + " from main." + table + " s cross join temp." + order +
                    " o on o.id = s.rowid order by s.rowid");
        source.exec("drop table temp." + order);
    }
    bool sequence = false;
    each("select 1 from main.sqlite_master where name = 'sqlite_sequence'", [&](Statement&) { sequence = true; });
    if (sequence) {
        source.exec("delete from " + target + ".sqlite_sequence");
        source.exec("insert into " + target + ".sqlite_sequence select * from main.sqlite_sequence");
    }
    statements.clear();
    each("select type, sql from main.sqlite_master where type in ('trigger', 'view') or (type = 'table' and "
         "rootpage = 0) order by rowid",
         [&](Statement& r) {
             const QString type = r.column(0).toString();
             if (type == "table") {
                 throw DataError("a virtual table is not copied");
             }
             statements << from_target(r.column(1).toString(), type == "view" ? "CREATE VIEW " : "CREATE TRIGGER ");
         });
    for (const QString& sql : statements) {
        source.exec(sql);
    }
    for (const char* value : {"user_version", "application_id"}) {
        Statement read = source.prepare(QString("pragma main.") + value);
        if (read.step()) {
            source.exec(QString("pragma compacted.") + value + " = " + QString::number(read.column(0).toLongLong()));
        }
    }

}

// A renumbered table in the copy: numbered 1 to its row count, each number once, as integers.
bool numbered_whole(Connection& copy, const QString& table_name) {
    const QString number = quoted(field::number);
    Statement check = copy.prepare("select count(*), count(distinct " + number + "), coalesce(min(" + number +
                                   "), 1), coalesce(max(" + number + "), 0), total(typeof(" + number +
                                   ") = 'integer') from " + quoted(table_name));
    if (!check.step()) {
        return false;
    }
    const qint64 rows = check.column(0).toLongLong();
    return check.column(1).toLongLong() == rows && check.column(2).toLongLong() == 1 &&
           check.column(3).toLongLong() == rows && qint64(check.column(4).toDouble()) == rows;
}

}  // namespace

void remove_compaction_leftovers(const QString& folder) {
    for (const std::string& path : leftovers_in(QDir(folder))) {
        ::unlink(path.c_str());
    }
}

bool compact_database(const QString& folder, const QString& data_file_name, const QString& password,
                      const StepHook& before_step, const QStringList& renumber) {
    const QDir dir(folder);
    const QString working_path = dir.filePath(working_copy_name);
    const QString compacted_path = dir.filePath(compacted_copy_name);
    const std::string database = native(dir.filePath(data_file_name));
    const std::string working = native(working_path);
    const std::string compacted = native(compacted_path);
    const std::vector<std::string> leftovers = leftovers_in(dir);
    const auto step = [&](CompactionStep s) {
        if (before_step) {
            before_step(int(s));
        }
    };

    bool replaced = false;
    try {
        step(CompactionStep::clear_leftovers);
        for (const std::string& path : leftovers) {
            remove_name(path);
        }

        step(CompactionStep::copy_working);
        struct stat original {};
        if (::stat(database.c_str(), &original) != 0 || !S_ISREG(original.st_mode)) {
            fail("no database file at " + database);
        }
        // A journal beside the database is a write cut short that only the next open rolls back;
        // a copy taken now would hold its half-written pages.
        struct stat journal {};
        if (::lstat((database + "-journal").c_str(), &journal) == 0) {
            throw DataError("the database has an unfinished write");
        }
        std::error_code copy_error;
        if (!std::filesystem::copy_file(database, working, copy_error)) {
            throw DataError("cannot copy the database: " + copy_error.message());
        }

        step(CompactionStep::export_compacted);
        std::vector<std::pair<QString, QString>> expected;
        QStringList renumbered;
        {
            // ATTACH opens with the connection's own flags, and the compacted copy is a new file.
            auto source = Connection::open(working_path, password, Connection::Mode::create);
            // A damaged database is kept as it is: a copy of it would lose what SQLite cannot
            // read, and the copy would then replace the original.
            if (!source->intact()) {
                throw DataError("the database is damaged");
            }
            // A subject whose 番号 a trigger watches is renumbered by updates, so that the trigger
            // does in the working copy what it would do in the file; each table in a transaction of
            // its own, so that a refused update leaves that table's numbers as they were. The others
            // get their numbers on the way into the compacted copy.
            const QStringList watched = watching_number(*source, renumber);
            QStringList inserted;
            for (const QString& t : renumber) {
                if (!watched.contains(t)) {
                    inserted << t;
                    continue;
                }
                try {
                    Transaction transaction(*source);
                    renumber_by_example_number(*source, t);
                    transaction.commit();
                    renumbered << t;
                } catch (const DataError&) {
                }
            }
            renumbered << inserted;
            expected = contents(*source);
            source->prepare("attach database ? as compacted key ?")
                .bind(1, compacted_path)
                .bind(2, password)
                .run();
            // No half-made copy is ever used, so it needs neither a journal nor syncs of its own; it
            // is flushed once, whole, after it has been checked.
            source->exec("pragma compacted.journal_mode = off");
            source->exec("pragma compacted.synchronous = off");
            if (!inserted.isEmpty()) {
                // The numbering's working list stays in memory, never in a file of its own.
                source->exec("pragma temp_store = memory");
            }
            Transaction transaction(*source);  // one commit for all tables instead of one for each
            if (inserted.isEmpty()) {
                source->prepare("select sqlcipher_export('compacted')").run();
            } else {
                export_renumbered(*source, inserted);
            }
            transaction.commit();
            source->exec("detach database compacted");
        }

        step(CompactionStep::verify_compacted);
        {
            auto copy = Connection::open(compacted_path, password);
            Statement check = copy->prepare("pragma integrity_check");
            if (!check.step() || check.column(0).toString() != "ok" || check.step()) {
                throw DataError("the compacted copy is damaged");
            }
            if (contents(*copy) != expected) {
                throw DataError("the compacted copy lacks rows or parts of the layout");
            }
            for (const QString& t : renumbered) {
                if (!numbered_whole(*copy, t)) {
                    throw DataError("the compacted copy is not numbered through in " + t.toStdString());
                }
            }
        }

        step(CompactionStep::flush_compacted);
        fsync_file(compacted, original.st_mode);

        step(CompactionStep::replace_database);
        if (::rename(compacted.c_str(), database.c_str()) != 0) {
            fail("cannot replace " + database);
        }
        replaced = true;

        step(CompactionStep::flush_folder);
        fsync_folder(native(dir.absolutePath()));

        step(CompactionStep::remove_working);
        remove_name(working);
        return true;
    } catch (...) {
        // Until the rename the database itself was only read; what is left to undo are the copies.
        remove_compaction_leftovers(folder);
        return replaced;
    }
}

}  // namespace data
