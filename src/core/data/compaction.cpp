#include "core/data/compaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/data/connection.h"
#include "core/data/data_error.h"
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

}  // namespace

void remove_compaction_leftovers(const QString& folder) {
    for (const std::string& path : leftovers_in(QDir(folder))) {
        ::unlink(path.c_str());
    }
}

bool compact_database(const QString& folder, const QString& data_file_name, const QString& password,
                      const StepHook& before_step) {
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
        {
            // ATTACH opens with the connection's own flags, and the compacted copy is a new file.
            auto source = Connection::open(working_path, password, Connection::Mode::create);
            // A damaged database is kept as it is: a copy of it would lose what SQLite cannot
            // read, and the copy would then replace the original.
            if (!source->intact()) {
                throw DataError("the database is damaged");
            }
            expected = contents(*source);
            source->prepare("attach database ? as compacted key ?")
                .bind(1, compacted_path)
                .bind(2, password)
                .run();
            // No half-made copy is ever used, so it needs neither a journal nor syncs of its own; it
            // is flushed once, whole, after it has been checked.
            source->exec("pragma compacted.journal_mode = off");
            source->exec("pragma compacted.synchronous = off");
            Transaction transaction(*source);  // one commit for all tables instead of one for each
            source->prepare("select sqlcipher_export('compacted')").run();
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
