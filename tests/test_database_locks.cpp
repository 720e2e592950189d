// One database, one writer: the lock follows the database file through links, and the bank tool
// neither rewrites nor replaces a database that a program has open.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

#include "core/app/data_location.h"
#include "core/app/single_instance.h"
#include "support/damage.h"
#include "support/program_folder.h"

using namespace app;
using testing_support::ProgramFolder;

namespace {

// Result of one run of the bank tool: status is the exit code when Qt reports a normal exit and -1
// otherwise, and err is its standard error decoded as UTF-8, so tests can look for message text
// such as 起動中.
struct ToolRun {
    int status = -1;
    QString err;
};

// Starts the tool at the path fixed by the build and waits up to 120000 ms for it to finish. A
// crash therefore shows as -1 and never as a real exit code of 0 or 1.
ToolRun run_tool(const QStringList& args) {
    QProcess p;
    p.start(SORANOTE_BANK_TOOL, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// Inode number of the file at path. The builder test uses it to tell whether the database path now
// names a different file. The path goes through the file-name codec so that non-ASCII folders
// reach stat intact.
ino_t inode_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// A second program folder whose database is a link of the given kind to `first`'s.
void link_database(const ProgramFolder& first, const QString& second_folder, const QString& kind) {
    const QString link = QDir(second_folder).filePath("kesp2010.dat");
    // A symbolic link names the first database's path, while a hard link made with POSIX link()
    // gives the same inode a second name. Either way both folders reach one file on disk. QVERIFY
    // failing here returns from this helper only.
    if (kind == "symbolic") {
        QVERIFY(QFile::link(first.database(), link));
    } else {
        // link() returns 0 on success, and a hard link needs both names on the same file system.
        QVERIFY(::link(QFile::encodeName(first.database()).constData(), QFile::encodeName(link).constData()) == 0);
    }
    // The settings file is copied and not linked, so the database is the only thing the two
    // folders share.
    QVERIFY(QFile::copy(first.file("soranote.ini"), QDir(second_folder).filePath("soranote.ini")));
}

void write(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are created first. A QVERIFY failure records the failure and returns
    // from this helper only, so the calling test goes on running.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestDatabaseLocks : public QObject {
    Q_OBJECT

private slots:
    // Runs the link test once over a symbolic link and once over a hard link.
    void a_database_reached_through_a_link_is_in_use_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link") << "symbolic";
        QTest::newRow("hard link") << "hard";
    }
    // Whichever folder starts first, the other finds the database in use.
    void a_database_reached_through_a_link_is_in_use() {
        QFETCH(QString, kind);
        ProgramFolder first;
        QTemporaryDir second;
        link_database(first, second.path(), kind);
        // Both start orders are tried, so the claim must be found whether it was first taken
        // through the link or through the real file.
        for (const bool first_starts : {true, false}) {
            const DataLocation a{first_starts ? first.path() : second.path(), {}};
            const DataLocation b{first_starts ? second.path() : first.path(), {}};
            std::unique_ptr<SingleInstance> running;
            std::unique_ptr<SingleInstance> other;
            // The first claim must succeed, and the second, made through the other name of the
            // same file, must be told a program is running.
            QCOMPARE(claim_data_folder(a, running), ClaimOutcome::ready);
            QCOMPARE(claim_data_folder(b, other), ClaimOutcome::running);
            // Destroying both SingleInstance objects gives up the claim. The repeated claim by b
            // must then succeed, which shows that no lock is left behind.
            running.reset();
            other.reset();
            QCOMPARE(claim_data_folder(b, other), ClaimOutcome::ready);
        }
    }

    // The bank tool through a link: neither import nor export while the program runs on the file.
    void the_bank_tool_through_a_link_waits_for_the_program() {
        ProgramFolder first;
        QTemporaryDir second;
        // A hard link, so the tool reaches the same inode under a second name.
        link_database(first, second.path(), "hard");
        QTemporaryDir in;
        // A header row and one question row with CRLF line endings, put in the folder given to the
        // tool as its last argument.
        write(QDir(in.path()).filePath("engineering.csv"),
              "例題番号,問題,1,2,3,4,5,正解,等幅フォント,図\r\n1,問題,a,b,c,d,,1,,\r\n");
        // Snapshot of the database bytes, to show that the refused import wrote nothing.
        const QByteArray before = testing_support::file_bytes(first.database());
        // The settings come from the first folder but --db names the linked path, so the tool can
        // only connect this run to the running program through the shared file.
        const QStringList import{"import", "--ini", first.file("soranote.ini"), "--db",
                                 QDir(second.path()).filePath("kesp2010.dat"), "--format", "csv", in.path()};
        {
            std::unique_ptr<SingleInstance> running;
            // While this scope holds the claim, the import must exit with status 1, mention 起動中 on
            // stderr and leave every byte of the database unchanged.
            QCOMPARE(claim_data_folder({first.path(), {}}, running), ClaimOutcome::ready);
            const ToolRun r = run_tool(import);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("起動中"), qPrintable(r.err));
            QCOMPARE(testing_support::file_bytes(first.database()), before);
        }
        // Once the scope has ended and running is destroyed, the same import must succeed, which
        // shows the refusal came from the claim and not from the input.
        const ToolRun r = run_tool(import);
        QVERIFY2(r.status == 0, qPrintable(r.err));
    }

    // Building over an existing database needs --replace, and never happens while a program has the
    // database open; --if-missing leaves it as it is.
    void the_builder_keeps_an_existing_database_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("replaced");
        // Columns: how the builder is run, its expected exit status, text that stderr must
        // contain, and whether the database path ends up naming a new file. An empty says matches
        // any stderr, because contains("") is true.
        QTest::newRow("existing, not asked") << "plain" << 1 << "--replace" << false;
        QTest::newRow("existing, if missing") << "if missing" << 0 << "" << false;
        QTest::newRow("asked, while running") << "replace running" << 1 << "起動中" << false;
        QTest::newRow("asked, while running through a link") << "replace running link" << 1 << "起動中" << false;
        QTest::newRow("asked") << "replace" << 0 << "" << true;
    }
    void the_builder_keeps_an_existing_database() {
        QFETCH(QString, how);
        QFETCH(int, status);
        QFETCH(QString, says);
        QFETCH(bool, replaced);
        ProgramFolder folder;
        QTemporaryDir other;
        const QByteArray before = testing_support::file_bytes(folder.database());
        const ino_t inode = inode_of(folder.database());
        std::unique_ptr<SingleInstance> running;
        // Both running cases take the claim on the real folder before the tool starts.
        if (how.startsWith("replace running")) {
            QCOMPARE(claim_data_folder({folder.path(), {}}, running), ClaimOutcome::ready);
        }
        QString target = folder.database();
        // Only the "replace running link" row ends in "link". The builder then writes through a
        // symbolic link in another folder that points at the database.
        if (how.endsWith("link")) {
            target = QDir(other.path()).filePath("kesp2010.dat");
            QVERIFY(QFile::link(folder.database(), target));
        }
        QStringList args{"--ini", folder.file("soranote.ini"), "--out", target, SORANOTE_BANK_DIR};
        // Flags are prepended, so the positional folder argument stays last in every row.
        if (how == "if missing") {
            args.prepend("--if-missing");
        } else if (how.startsWith("replace")) {
            args.prepend("--replace");
        }
        const ToolRun r = run_tool(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // Replacement is judged by the inode at the database path changing.
        QCOMPARE(inode_of(folder.database()) != inode, replaced);
        // Rows that expect no replacement also need byte-identical contents, so even a rewrite in
        // place with the same inode fails them.
        if (!replaced) {
            QCOMPARE(testing_support::file_bytes(folder.database()), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocks)
#include "test_database_locks.moc"
