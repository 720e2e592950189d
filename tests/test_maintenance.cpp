// Shutdown maintenance: renumbering, the launch counter and the compaction that never leaves the
// folder without its question database.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/renumber.h"
#include "core/app/shutdown.h"
#include "core/data/compaction.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "support/program_folder.h"
#include "support/question_snapshot.h"

using namespace app;
using namespace data;
using namespace testing_support;

namespace {

// Ten questions a subject, each with a figure large enough that deleting it frees pages.
std::vector<BankSubject> bank_with_figures() {
    auto bank = sample_bank(10);
    // The fixed seed gives every folder built here the same figure bytes, so two folders made from
    // this bank start out identical and can later be compared row for row.
    QRandomGenerator random(2010);
    for (auto& subject : bank) {
        for (auto& q : subject.questions) {
            // 6000 bytes divide evenly into 1500 32-bit words, so fillRange overwrites the whole
            // figure and no zero bytes are left over from the resize.
            q.figure.resize(6000);
            random.fillRange(reinterpret_cast<quint32*>(q.figure.data()), q.figure.size() / 4);
        }
    }
    return bank;
}

// The caller owns the returned connection; the tests open it inside a block so that it is
// destroyed before the program under test opens the same file.
std::unique_ptr<Connection> open(const ProgramFolder& folder) {
    return Connection::open(folder.database(), test_password);
}

qint64 single_value(Connection& c, const QString& sql) {
    Statement s = c.prepare(sql);
    return s.step() ? s.column(0).toLongLong() : -1;
}

// Returns 0 when stat fails. A rename of a new file onto the database path gives it a new inode,
// while rewriting in place keeps the old one, so comparing inodes tells a replaced database from
// an edited one.
ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// An unreadable file hashes to an empty array. The SHA-1 covers the whole file, so equal hashes
// mean the file is unchanged byte for byte.
QByteArray file_hash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// QVERIFY inside a void helper records the failure and returns from this helper only, so the
// caller goes on after a failed open.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every row of every table, row ids included, one line each, table by table.
QStringList whole_contents(Connection& c) {
    QStringList lines;
    // Tables are read in name order so that two files with the same contents produce the same
    // lines in the same order.
    Statement tables = c.prepare("select name from sqlite_master where type = 'table' order by name");
    QStringList names;
    while (tables.step()) {
        names << tables.column(0).toString();
    }
    for (const QString& t : names) {
        // The rowid is listed with every row, so two files whose rows match but carry different
        // row ids still differ.
        Statement rows = c.prepare("select rowid, * from " + quoted(t) + " order by rowid");
        while (rows.step()) {
            QStringList fields;
            for (int i = 0; i < rows.column_count(); ++i) {
                fields << stored_text(rows.column(i));
            }
            lines << t + ": " + fields.join('|');
        }
    }
    // Indexes and triggers are listed together with their SQL, so the schema must match as well as
    // the data.
    Statement layout = c.prepare("select type, name, tbl_name, sql from sqlite_master order by type, name");
    while (layout.step()) {
        lines << layout.column(0).toString() + ' ' + layout.column(1).toString() + ' ' + layout.column(2).toString() +
                     ' ' + layout.column(3).toString();
    }
    // freelist_count is included so that both files must also end with the same number of free
    // pages.
    for (const char* value : {"user_version", "application_id", "freelist_count"}) {
        lines << QString(value) + '=' + QString::number(single_value(c, QString("pragma ") + value));
    }
    return lines;
}

// Things a run may find in the folder: left over from an interrupted maintenance or put there.
void place(const ProgramFolder& folder, const QString& what) {
    // A stale copy and journal, as a cut-short compaction might leave them, with contents that are
    // not a database.
    if (what == "stale kesp_temp.mdb") {
        write_file(folder.file("kesp_temp.mdb"), QByteArray(20000, 'x'));
        write_file(folder.file("kesp_temp.mdb-journal"), QByteArray(512, 'j'));
    } else if (what == "stale copies") {
        // Every working name is taken by a plain 4096-byte file.
        for (const char* name : {"kesp.mdb", "kesp.mdb-journal", "kesp_temp.mdb", "kesp_temp.mdb-journal"}) {
            write_file(folder.file(name), QByteArray(4096, 'x'));
        }
    } else if (what == "folder kesp_temp.mdb") {
        // A directory under the copy's name, which a file cannot be renamed over or written to;
        // the tests expect the compaction to give up and leave it in place.
        QVERIFY(QDir(folder.path()).mkdir("kesp_temp.mdb"));
    } else if (what == "folder kesp.mdb") {
        QVERIFY(QDir(folder.path()).mkdir("kesp.mdb"));
    } else {
        // Any other value must be empty, meaning nothing is placed, so a mistyped data row fails
        // the test instead of placing nothing.
        QVERIFY(what.isEmpty());
    }
}

// True when none of the four working names is a regular file. Directories are allowed because some
// tests place them on purpose and check afterwards that they are still there.
bool working_copies_gone(const ProgramFolder& folder) {
    for (const char* name : {"kesp.mdb", "kesp.mdb-journal", "kesp_temp.mdb", "kesp_temp.mdb-journal"}) {
        const QFileInfo info(folder.file(name));
        if (info.exists() && !info.isDir()) {
            return false;
        }
    }
    return true;
}

// Root writes into a folder whatever its permission bits say; the immutable flag stops root too.
class ReadOnlyFolder {
public:
    // As non-root the folder is made read-only with mode 0555. As root the immutable flag is set
    // instead. done_ records whether either took effect, and how_ records which one the destructor
    // must undo.
    explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {
        if (::geteuid() != 0) {
            done_ = ::chmod(path_.constData(), 0555) == 0;
            how_ = permissions;
            return;
        }
        // The flags are read first and the immutable bit is OR-ed in, so the folder's other
        // attribute flags are kept. If the file system refuses either ioctl, done_ stays false.
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            done_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            how_ = immutable;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Undoes only what the constructor managed to do. Permissions are set back to 0700, and the
    // immutable bit is cleared with another read-modify-write of the flags.
    ~ReadOnlyFolder() {
        if (!done_) {
            return;
        }
        if (how_ == permissions) {
            ::chmod(path_.constData(), 0700);
            return;
        }
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Tells the test whether the folder really is read-only, so it can skip when it is not.
    bool done() const { return done_; }

private:
    enum How { permissions, immutable };
    QByteArray path_;
    bool done_ = false;
    How how_ = permissions;
};

// Inserts a row whose 番号 is the text '3', repeating an existing question's number, with a
// fractional example number, an empty fifth choice and a four-byte figure.
const QString insert_new_question =
    "insert into \"航空気象\" (\"番号\", \"例題番号\", \"問題\", \"1\", \"2\", \"3\", \"4\", \"5\", "
    "\"正解\", "
    "\"図\", \"等幅フォント\", \"チェック\", \"スキップ\") values ('3', 105.5, '新しい問題', 'あ', 'い', "
    "'う', 'え', '', '2', x'ffd8ff00', 0, 0, 0)";

}  // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    void shutdown_data() {
        // Each row sets the launch counter and the editor flag, can close the database early or
        // put something in the folder, and states whether renumbering and compaction are expected
        // and what the counter should read afterwards.
        QTest::addColumn<QStringList>("setup");  // SQL run on the database before the run
        QTest::addColumn<int>("launches");
        QTest::addColumn<bool>("editor_opened");
        QTest::addColumn<bool>("closed_before");  // the subject chooser's quit closed the database
        QTest::addColumn<QString>("in_the_way");
        QTest::addColumn<bool>("renumbers");
        QTest::addColumn<bool>("compacts");
        QTest::addColumn<int>("launches_after");

        // Deleting question 5 leaves a gap in the numbering, so a renumbering has something to
        // change.
        const QStringList gap{"delete from \"航空工学\" where \"番号\" = 5"};
        // Example numbers that mix text, a decimal string, a full-width numeral and plain numbers,
        // one tie with another row, and one table in reversed order.
        const QStringList mixed{
            "update \"空中航法\" set \"例題番号\" = 'B-2' where \"番号\" = 2",
            "update \"空中航法\" set \"例題番号\" = '2.5' where \"番号\" = 4",
            "update \"空中航法\" set \"例題番号\" = 'A' where \"番号\" = 7",
            "update \"空中航法\" set \"例題番号\" = '１０' where \"番号\" = 9",
            "update \"航空工学\" set \"例題番号\" = 103 where \"番号\" = 8",  // a tie
            "update \"航空法規\" set \"例題番号\" = 200 - \"番号\"",          // reversed
        };

        // Together these two rows put the launch limit between 50 and 51: at 51 the counter goes
        // back to 0 and the file is compacted even though the editor was not opened.
        QTest::newRow("50 launches, no editor: nothing")
            << gap << 50 << false << false << "" << false << false << 50;
        QTest::newRow("51 launches: reset and compacted, not renumbered")
            << gap << 51 << false << false << "" << false << true << 0;
        QTest::newRow("editor, question 5 of 10 deleted")
            << gap << 7 << true << false << "" << true << true << 7;
        QTest::newRow("editor, a new question repeats number 3")
            << QStringList{insert_new_question} << 7 << true << false << "" << true << true << 7;
        QTest::newRow("editor, example numbers mixing numbers and text")
            << mixed << 0 << true << false << "" << true << true << 0;
        QTest::newRow("editor, an empty table") << (gap + QStringList{"delete from \"航空通信\""}) << 0
                                                << true << false << "" << true << true << 0;
        QTest::newRow("editor and 51 launches") << gap << 51 << true << false << "" << true << true << 0;
        QTest::newRow("a stale kesp_temp.mdb is replaced and removed")
            << gap << 51 << false << false << "stale kesp_temp.mdb" << false << true << 0;
        // Once the chooser has closed the database, the editor flag still leads to a compaction,
        // but there is no renumbering and the launch counter is neither checked nor reset.
        QTest::newRow("database closed first, editor opened: compacted only")
            << gap << 51 << true << true << "" << false << true << 51;
        QTest::newRow("database closed first, 51 launches: nothing")
            << gap << 51 << false << true << "" << false << false << 51;
        // With the copy's name taken by a directory the tables are still renumbered and the
        // counter reset, but the file is not replaced.
        QTest::newRow("a folder named kesp_temp.mdb: no compaction")
            << gap << 51 << true << false << "folder kesp_temp.mdb" << true << false << 0;
    }

    void shutdown() {
        QFETCH(QStringList, setup);
        QFETCH(int, launches);
        QFETCH(bool, editor_opened);
        QFETCH(bool, closed_before);
        QFETCH(QString, in_the_way);
        QFETCH(bool, renumbers);
        QFETCH(bool, compacts);
        QFETCH(int, launches_after);

        // The folder starts with the launch counter set from the row's data.
        ProgramFolder folder(bank_with_figures(), {{field::launch_count, launches}});
        Snapshot before;
        {
            auto c = open(folder);
            for (const QString& sql : setup) {
                c->exec(sql);
            }
            before = snapshot(*c);
        }
        // Obstacles are placed after the snapshot and before the fingerprint, so they count as
        // part of the folder's untouched state.
        place(folder, in_the_way);
        const QString untouched = folder.fingerprint();
        const ino_t inode = inode_of(folder.database());

        AppContext context(folder.path());
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
        // maintenance_due stands for the editor having been opened during the run.
        context.maintenance_due = editor_opened;
        if (closed_before) {
            context.db_connection.reset();  // the chooser's quit leaves settings_rs to the shutdown
            QVERIFY(context.settings_rs);
        }

        QStringList phases;
        // Only the phase callback is passed; the texts it reports are collected to compare with
        // what a window should be told.
        run_shutdown(context, {}, [&](ShutdownPhase phase) { phases << shutdown_phase_text(phase); });

        // What a window is told as each part begins (a compaction a folder stands in the way of
        // is begun all the same).
        QStringList told;
        // The check phase is announced only while the database is still open and maintenance is
        // due for either reason.
        if (!closed_before && (editor_opened || launches > launch_limit)) {
            told << "データベースを確かめています";
        }
        if (renumbers) {
            told << "問題番号を付け直しています";
        }
        if (compacts || in_the_way == "folder kesp_temp.mdb") {
            told << "データベースを整理しています";
        }
        QCOMPARE(phases, told);
        // After shutdown neither the settings recordset nor the connection may be held.
        QVERIFY(!context.settings_rs && !context.db_connection);
        // An empty string from database_problem means the file opens and checks out with the test
        // password.
        QCOMPARE(database_problem(folder.database(), test_password), QString());
        auto c = open(folder);
        const Snapshot after = snapshot(*c);
        for (const auto& [table_name, b] : before) {
            const TableSnapshot& a = after.at(table_name);
            QCOMPARE(a.rows, b.rows);
            // Rows must be unchanged. Numbers must equal what renumbered computes from the earlier
            // snapshot, or the old numbers when no renumbering is expected.
            QCOMPARE(a.numbers, renumbers ? renumbered(b) : b.numbers);
        }
        QCOMPARE(single_value(*c, "select \"起動回数\" from \"設定\""), qint64(launches_after));
        // The inode changes exactly when a compacted copy was renamed onto the database path.
        QCOMPARE(inode_of(folder.database()) != inode, compacts);
        if (compacts) {
            // The figures and the deleted rows leave free pages, so a free-page count of zero
            // shows that the file was rebuilt.
            QCOMPARE(single_value(*c, "pragma freelist_count"), qint64(0));
        }
        // The connection is released before the folder is fingerprinted.
        c.reset();
        // The whole folder is compared only in rows where nothing at all should change.
        if (!renumbers && !compacts && launches_after == launches) {
            QCOMPARE(folder.fingerprint(), untouched);
        }
        QVERIFY(working_copies_gone(folder));
        // A directory placed under the copy's name must survive the shutdown.
        QCOMPARE(QFileInfo(folder.file("kesp_temp.mdb")).isDir(), in_the_way == "folder kesp_temp.mdb");
    }

    // 33000 is past 32767, the largest 16-bit signed value, so the numbers must keep counting
    // beyond it.
    void more_than_32767_questions_are_numbered_on() {
        const int count = 33000;
        auto bank = sample_bank(0);
        for (int n = 1; n <= count; ++n) {
            auto q = sample_question(n);
            // Example numbers run in reverse, so question 33000 has example 0, sorts first and
            // must be numbered 1, and question 1 must end up numbered 33000.
            q.example_number = QString::number(count - n);  // reversed: every row gets a new number
            bank[0].questions.push_back(q);
        }
        ProgramFolder folder(bank);
        AppContext context(folder.path());
        QCOMPARE(open_question_database(context), OpenOutcome::opened);

        // Renumbering is called directly on the open connection, with no shutdown around it.
        renumber_table(*context.db_connection, bank[0].table_name);

        Statement numbers = context.db_connection->prepare(
            "select \"番号\", \"問題\" from " + quoted(bank[0].table_name) + " order by \"例題番号\"");
        for (int expected = 1; expected <= count; ++expected) {
            QVERIFY(numbers.step());
            if (numbers.column(0) != QVariant(qint64(expected))) {
                QFAIL(qPrintable(
                    QString("row %1 numbered %2").arg(expected).arg(numbers.column(0).toString())));
            }
            // The question text ties each number to its row: position k must hold question
            // count+1-k.
            if (numbers.column(1).toString() != "問題 " + QString::number(count + 1 - expected)) {
                QFAIL(qPrintable("row " + QString::number(expected) + " is " + numbers.column(1).toString()));
            }
        }
        // There must be no rows beyond the expected count.
        QVERIFY(!numbers.step());
    }

    // A write refused half-way through a table undoes the whole table; the other tables and the
    // compaction go on.
    void a_failed_renumbering_leaves_its_table_as_it_was() {
        ProgramFolder folder(bank_with_figures());
        Snapshot before;
        {
            auto c = open(folder);
            // Both tables are reversed so that both need renumbering; only engineering has the
            // trigger planted below.
            c->exec("update \"航空工学\" set \"例題番号\" = 200 - \"番号\"");
            c->exec("update \"航空法規\" set \"例題番号\" = 200 - \"番号\"");
            before = snapshot(*c);
        }
        AppContext context(folder.path());
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
        // Planted once the file is open: start-up refuses a file with a trigger of another's.
        context.db_connection->exec(
            "create trigger refuse before update of \"番号\" on \"航空工学\" when new.\"番号\" = 4 "
            "begin select raise(abort, 'refused'); end");

        // The trigger aborts when a row would get 番号 4, partway through the table, and the error
        // must come out as DataError.
        QVERIFY_THROWS_EXCEPTION(DataError, renumber_table(*context.db_connection, table::engineering));
        // None of the rows numbered before the abort may keep their new number.
        QCOMPARE(snapshot_table(*context.db_connection, table::engineering).numbers,
                 before.at(table::engineering).numbers);

        // The trigger is still in the file, so the shutdown's renumbering of engineering fails
        // again, and the file must still be replaced.
        const ino_t inode = inode_of(folder.database());
        context.maintenance_due = true;
        run_shutdown(context);

        QCOMPARE(database_problem(folder.database(), test_password), QString());
        QVERIFY(inode_of(folder.database()) != inode);
        auto c = open(folder);
        const Snapshot after = snapshot(*c);
        QCOMPARE(after.at(table::engineering).numbers, before.at(table::engineering).numbers);
        QCOMPARE(after.at(table::law).numbers, renumbered(before.at(table::law)));
        // Makes sure law really changed, so the comparison above cannot pass merely because the
        // numbers were left as they were.
        QVERIFY(after.at(table::law).numbers != before.at(table::law).numbers);
        for (const auto& [table_name, b] : before) {
            QCOMPARE(after.at(table_name).rows, b.rows);
        }
    }

    // After an edit the numbers are written on the way into the compacted copy. The result is the
    // same, row ids and all, as numbering every table in the file and then compacting it.
    void renumbering_into_the_copy_equals_renumbering_the_file_data() {
        QTest::addColumn<QStringList>("setup");
        // Deleted rows, 番号 3 given twice, and numbers scaled by ten, so that every table needs new
        // numbers.
        QTest::newRow("gaps, a repeated number, deleted rows")
            << QStringList{"delete from \"航空工学\" where \"番号\" in (2, 5, 9)",
                           "update \"航空法規\" set \"番号\" = 3 where \"番号\" = 7",
                           "update \"航空気象\" set \"番号\" = \"番号\" * 10"};
        // Ties from the modulo, text and numeric example numbers in one table, null example
        // numbers, 番号 stored as zero-padded text, and a table with no rows.
        QTest::newRow("equal example numbers, mixed kinds, an empty table")
            << QStringList{"update \"航空気象\" set \"例題番号\" = \"番号\" % 3",
                           "update \"空中航法\" set \"例題番号\" = 'B-' || \"番号\" where \"番号\" % 2 = 0",
                           "update \"空中航法\" set \"例題番号\" = 20 - \"番号\" where \"番号\" % 2 = 1",
                           "update \"航空法規\" set \"例題番号\" = null where \"番号\" > 6",
                           "update \"航空工学\" set \"番号\" = '0' || \"番号\" where \"番号\" < 4",
                           "delete from \"航空通信\""};
        // One trigger fires on updates of 番号, one on any update, and one only on updates of 正解.
        // The log is emptied at the end, so any row in it afterwards was written during
        // renumbering and must be the same for both ways.
        QTest::newRow("triggers on updates, with and without 番号")
            << QStringList{"create table \"変更記録\" (\"問題\" TEXT, \"番号\")",
                           "create trigger \"番号の記録\" after update of \"番号\" on \"航空気象\" begin insert into "
                           "\"変更記録\" values (new.\"問題\", new.\"番号\"); end",
                           "create trigger \"更新の記録\" after update on \"航空法規\" begin insert into "
                           "\"変更記録\" values (old.\"問題\", old.\"番号\"); end",
                           "create trigger \"正解の記録\" after update of \"正解\" on \"空中航法\" begin insert into "
                           "\"変更記録\" values (new.\"問題\", -1); end",
                           "update \"航空気象\" set \"例題番号\" = 50 - \"番号\"",
                           "update \"航空法規\" set \"番号\" = \"番号\" + 1",
                           "update \"空中航法\" set \"番号\" = 11 - \"番号\"",
                           "delete from \"変更記録\""};
        // A bank that needs no new numbers must also come out the same both ways.
        QTest::newRow("already numbered") << QStringList{};
    }

    void renumbering_into_the_copy_equals_renumbering_the_file() {
        QFETCH(QStringList, setup);
        // Both folders come from the same seeded bank, so they start out identical.
        ProgramFolder in_file(bank_with_figures());
        ProgramFolder in_copy(bank_with_figures());
        // Setup goes through the application's own open, with its checks, in both folders.
        for (const ProgramFolder* folder : {&in_file, &in_copy}) {
            AppContext context(folder->path());
            QCOMPARE(open_question_database(context), OpenOutcome::opened);
            for (const QString& sql : setup) {
                context.db_connection->exec(sql);
            }
        }
        {
            // The reference folder is renumbered table by table in place and then compacted with
            // no list of subjects.
            auto c = open(in_file);
            for (const QString& t : subject_tables_on_form()) {
                renumber_table(*c, t);
            }
        }
        QVERIFY(compact_database(in_file.path(), "kesp2010.dat", test_password));
        const QStringList subjects(subject_tables_on_form().begin(), subject_tables_on_form().end());
        // The folder under test passes the subject tables, so the new numbers are written while
        // the rows are copied.
        QVERIFY(compact_database(in_copy.path(), "kesp2010.dat", test_password, {}, subjects));

        const QStringList expected = whole_contents(*open(in_file));
        const QStringList got = whole_contents(*open(in_copy));
        // Line-by-line comparison comes first so that the first differing line is reported, not
        // just a difference in count.
        for (int i = 0; i < std::min(expected.size(), got.size()); ++i) {
            QCOMPARE(got[i], expected[i]);
        }
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(database_problem(in_copy.database(), test_password), QString());
        QVERIFY(working_copies_gone(in_copy));
    }

    // The file itself is only read until the renumbered copy takes its place: at every step of the
    // compaction before the rename it is byte for byte what the program left.
    void after_an_edit_the_database_is_only_read_until_replaced() {
        // A launch count of 7 stays below the limit, so the maintenance here comes only from the
        // editor flag.
        ProgramFolder folder(bank_with_figures(), {{field::launch_count, 7}});
        Snapshot before;
        {
            auto c = open(folder);
            c->exec("delete from \"航空工学\" where \"番号\" = 1");
            c->exec("update \"航空法規\" set \"例題番号\" = 100 - \"番号\"");
            before = snapshot(*c);
        }
        AppContext context(folder.path());
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
        // The hash is taken after the application has opened the file.
        const QByteArray original = file_hash(folder.database());
        context.maintenance_due = true;
        int first_changed = 0;  // the first checkpoint that found the file changed
        int last = 0;
        // The checkpoint callback hashes the database at every checkpoint and keeps the first one
        // at which it differs.
        run_shutdown(context, [&](int checkpoint) {
            last = checkpoint;
            if (first_changed == 0 && file_hash(folder.database()) != original) {
                first_changed = checkpoint;
            }
        });
        // The rename is the third step from the end: the file is new from the step after it on.
        QVERIFY(last > compaction_step_count);
        // Only the final checkpoint, the one after the last, may see a changed file; any earlier
        // write to it moves first_changed down.
        QCOMPARE(first_changed, last - 1);
        auto c = open(folder);
        const Snapshot after = snapshot(*c);
        for (const auto& [table_name, b] : before) {
            QCOMPARE(after.at(table_name).rows, b.rows);
            QCOMPARE(after.at(table_name).numbers, renumbered(b));
        }
    }

    // Whatever goes wrong before the rename, the database stays byte for byte what it was.
    void compaction_gives_up_without_touching_the_database_data() {
        QTest::addColumn<int>("at_step");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<bool>("replaced");
        // One row stops at each step by throwing. Only a stop after the replace step leaves the
        // new file in place, and then compact_database reports success.
        for (int k = 1; k <= compaction_step_count; ++k) {
            const bool after_rename = k > int(CompactionStep::replace_database);
            QTest::addRow("stopped before step %d", k) << k << "stop" << after_rename;
        }
        // Each of these is done to the copy just before verification and must make the
        // verification reject it.
        const int verify = int(CompactionStep::verify_compacted);
        QTest::newRow("the copy damaged") << verify << "damage the copy" << false;
        QTest::newRow("rows missing in the copy") << verify << "delete from the copy" << false;
        QTest::newRow("the copy under another password") << verify << "rekey the copy" << false;
        // A journal appearing beside the database while the working copy is made must make the
        // compaction give up.
        QTest::newRow("an unfinished write beside the database")
            << int(CompactionStep::copy_working) << "journal beside the database" << false;
    }

    void compaction_gives_up_without_touching_the_database() {
        QFETCH(int, at_step);
        QFETCH(QString, trouble);
        QFETCH(bool, replaced);

        ProgramFolder folder(bank_with_figures());
        Snapshot before;
        {
            auto c = open(folder);
            c->exec("delete from \"航空工学\" where \"番号\" = 5");
            before = snapshot(*c);
        }
        const QByteArray original = file_hash(folder.database());
        const QString copy = folder.file("kesp_temp.mdb");
        const QString journal = folder.database() + "-journal";

        // The callback either throws or tampers with the copy at the chosen step. The result is
        // read as a bool, so compact_database must handle the exception itself.
        const bool result = compact_database(folder.path(), "kesp2010.dat", test_password, [&](int step) {
            if (step != at_step) {
                return;
            }
            if (trouble == "stop") {
                throw std::runtime_error("stopped");
            } else if (trouble == "damage the copy") {
                QFile f(copy);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.seek(f.size() / 2));
                // Overwrites 64 bytes in the middle of the copy.
                f.write(QByteArray(64, '\x55'));
            } else if (trouble == "delete from the copy") {
                Connection::open(copy, test_password)->exec("delete from \"航空法規\" where \"番号\" = 1");
            } else if (trouble == "rekey the copy") {
                // Re-keys the copy, so it no longer opens with the test password.
                Connection::open(copy, test_password)->exec("pragma rekey = 'another'");
            } else if (trouble == "journal beside the database") {
                write_file(journal, QByteArray(512, '\0'));
            }
        });
        // Removes the planted journal so the checks below see the folder without it.
        QFile::remove(journal);

        QCOMPARE(result, replaced);
        // The hash matches exactly when the file was not replaced.
        QCOMPARE(file_hash(folder.database()) == original, !replaced);
        QVERIFY(working_copies_gone(folder));
        QCOMPARE(database_problem(folder.database(), test_password), QString());
        auto c = open(folder);
        const Snapshot after = snapshot(*c);
        for (const auto& [table_name, b] : before) {
            QCOMPARE(after.at(table_name).rows, b.rows);
            // No subject list is passed, so even a replaced file keeps its old numbers.
            QCOMPARE(after.at(table_name).numbers, b.numbers);
        }
    }

    void a_folder_that_cannot_take_the_copies_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a folder named kesp_temp.mdb") << "folder kesp_temp.mdb";
        QTest::newRow("a folder named kesp.mdb") << "folder kesp.mdb";
        QTest::newRow("a read-only program folder") << "read-only";
    }

    void a_folder_that_cannot_take_the_copies() {
        QFETCH(QString, obstacle);
        ProgramFolder folder(bank_with_figures());
        // The fingerprint is taken before the obstacle is placed.
        const QString fingerprint = folder.fingerprint();
        if (obstacle != "read-only") {
            place(folder, obstacle);
        }
        // Held in an optional so that reset lifts the read-only state before the folder is
        // checked.
        std::optional<ReadOnlyFolder> read_only;
        if (obstacle == "read-only") {
            read_only.emplace(folder.path());
            if (!read_only->done()) {
                QSKIP("root writes into any folder and this file system cannot mark one immutable");
            }
        }

        // Each obstacle must make the compaction report failure.
        QVERIFY(!compact_database(folder.path(), "kesp2010.dat", test_password));

        read_only.reset();
        QCOMPARE(folder.fingerprint(), fingerprint);
        QCOMPARE(database_problem(folder.database(), test_password), QString());
        QVERIFY(working_copies_gone(folder));
        if (obstacle != "read-only") {
            // The second word of the obstacle is the directory's name, which must still be a
            // directory.
            QVERIFY(QFileInfo(folder.file(obstacle.section(' ', 1))).isDir());
        }
    }

    // A start that opens the database removes the copies a maintenance cut short left beside it;
    // a start that refuses the file changes nothing in the folder.
    void the_start_removes_the_copies_left_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("refused");
        QTest::newRow("copies and their journals") << "stale copies" << false;
        QTest::newRow("a folder named kesp.mdb") << "folder kesp.mdb" << false;
        // The same stale copies, but here the database is refused, so they must be left alone.
        QTest::newRow("copies beside a database that does not open") << "stale copies" << true;
    }

    void the_start_removes_the_copies_left() {
        QFETCH(QString, left);
        QFETCH(bool, refused);
        ProgramFolder folder(sample_bank(3));
        if (refused) {
            // A different password in the settings file makes the start refuse the database.
            write_file(folder.file("soranote.ini"), "[database]\npassword=another\n");
        }
        place(folder, left);
        // Taken after placing, so the stale files count as what the folder held.
        const QString fingerprint = folder.fingerprint();

        AppContext context(folder.path());
        const OpenOutcome outcome = open_question_database(context);
        context.close_database();

        QCOMPARE(outcome == OpenOutcome::opened, !refused);
        if (refused) {
            // A refused start leaves even the stale copies in place.
            QCOMPARE(folder.fingerprint(), fingerprint);
        } else {
            QVERIFY(working_copies_gone(folder));
        }
        // Directories under working names are never removed by the start.
        if (left.startsWith("folder")) {
            QVERIFY(QFileInfo(folder.file(left.section(' ', 1))).isDir());
        }
    }
};

// The tests need no GUI, so the test main runs without a GUI application.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "test_maintenance.moc"
