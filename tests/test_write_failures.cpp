// A full disk under the program folder and a read-only database file: the user is told what
// happened in plain words, nothing crashes, and the database is exactly what it was. The test
// mounts a small file system of its own (a tmpfs with a size limit), so it needs root; without
// it, it says so and skips.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/exchange/question_exchange.h"
#include "support/damage.h"
#include "support/program_folder.h"
#include "support/question_snapshot.h"

using namespace testing_support;

namespace {

// A tmpfs of `size` bytes, mounted for the life of the object.
class SmallDisk {
public:
    explicit SmallDisk(qint64 size) {
        const QByteArray options = "size=" + QByteArray::number(size);
        mounted_ = dir_.isValid() &&
                   ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        error_ = mounted_ ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        if (!bound_.isEmpty()) {
            ::umount2(bound_.constData(), MNT_DETACH);
        }
        if (mounted_) {
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }
    QString path() const { return dir_.path(); }
    // Makes one file of the disk read-only (a read-only bind mount over it) while its folder
    // stays writable.
    bool make_read_only(const QString& file) {
        const QByteArray path = QFile::encodeName(file);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
        bound_ = path;
        return ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler file until the disk refuses more, or until only `leave` bytes are free.
    void fill(qint64 leave = 0) {
        QFile filler(QDir(path()).filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly)) {
            return;
        }
        const QByteArray block(4096, 'x');
        while (free_bytes() > leave && filler.write(block) == block.size() && filler.flush()) {
        }
    }
    qint64 free_bytes() const {
        struct statvfs s {};
        return ::statvfs(QFile::encodeName(path()).constData(), &s) == 0 ? qint64(s.f_bavail) * qint64(s.f_frsize) : 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString error_;
    QByteArray bound_;
};

// The program on the folder, as a child process; its output.
QString run_program(const QString& folder, int* exit_code, bool* crashed) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(SORANOTE_CORPUS_DRIVER, {folder});
    if (!program.waitForStarted() || !program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        *crashed = true;
        return "HUNG";
    }
    *crashed = program.exitStatus() != QProcess::NormalExit;
    *exit_code = program.exitCode();
    return QString::fromUtf8(program.readAllStandardOutput());
}

}  // namespace

class TestWriteFailures : public QObject {
    Q_OBJECT

private slots:
    void the_user_is_told_and_the_database_stays_data() {
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<QString>("said");
        QTest::newRow("disk full") << false << "ディスクがいっぱいで、問題データベースに書き込めません";
        QTest::newRow("read-only database file") << true << "読み取り専用";
    }
    void the_user_is_told_and_the_database_stays() {
        QFETCH(bool, read_only);
        QFETCH(QString, said);
        if (::geteuid() != 0) {
            QSKIP("mounting a small file system needs root");
        }
        ProgramFolder made;
        SmallDisk disk(4 * 1024 * 1024);
        if (!disk.mounted()) {
            QSKIP(qPrintable("cannot mount a tmpfs here: " + disk.error()));
        }
        for (const QString name : {"soranote.ini", "kesp2010.dat"}) {
            QVERIFY(QFile::copy(made.file(name), QDir(disk.path()).filePath(name)));
        }
        const QString database = QDir(disk.path()).filePath("kesp2010.dat");
        const QByteArray before = file_bytes(database);
        if (read_only) {
            QVERIFY(disk.make_read_only(database));
        } else {
            disk.fill();
        }

        int exit_code = -1;
        bool crashed = false;
        const QString out = run_program(disk.path(), &exit_code, &crashed);
        QVERIFY2(!crashed, qPrintable(out));
        QVERIFY2(out.contains("MESSAGE ") && out.contains(said), qPrintable(out));
        QVERIFY2(!out.contains("エラーが発生したため終了します"), qPrintable(out));
        // Nothing was written, and nothing half-written was left beside the file.
        QCOMPARE(file_bytes(database), before);
        QVERIFY(!QFile::exists(database + "-journal"));
        auto c = data::Connection::open(database, test_password);
        QVERIFY(c->intact());
    }

    // The disk fills up half-way through reading questions in: the import fails, and before anyone
    // is told the file is back at its size, with no journal left beside it, holding what it held.
    // (Not byte for byte: the encryption writes a page played back from the journal afresh.)
    void a_full_disk_during_an_import_leaves_the_database_as_it_was() {
        if (::geteuid() != 0) {
            QSKIP("mounting a small file system needs root");
        }
        ProgramFolder made;
        SmallDisk disk(16 * 1024 * 1024);
        if (!disk.mounted()) {
            QSKIP(qPrintable("cannot mount a tmpfs here: " + disk.error()));
        }
        const QString database = QDir(disk.path()).filePath("kesp2010.dat");
        QVERIFY(QFile::copy(made.database(), database));
        const qint64 size_before = QFileInfo(database).size();
        Snapshot before;
        {
            auto c = data::Connection::open(database, test_password);
            before = snapshot(*c);
        }
        // Far more questions than the room left: a few megabytes of text against one free.
        data::BankSubject subject;
        subject.table_name = data::table::law;
        for (int n = 1; n <= 4000; ++n) {
            data::BankQuestion q = sample_question(1000 + n);
            q.text += QString("長い問題文").repeated(100);
            subject.questions.push_back(q);
        }
        disk.fill(1024 * 1024);
        {
            auto c = data::Connection::open(database, test_password);
            QVERIFY_THROWS_EXCEPTION(data::DataError,
                                     exchange::import_subjects(*c, {subject}, exchange::ImportMode::append));
            // What the caller finds when it tells the user, before it reads anything.
            QVERIFY(!QFile::exists(database + "-journal"));
            QCOMPARE(QFileInfo(database).size(), size_before);
        }
        auto c = data::Connection::open(database, test_password);
        QVERIFY(c->intact());
        const Snapshot after = snapshot(*c);
        for (const auto& [table_name, b] : before) {
            QCOMPARE(after.at(table_name).rows, b.rows);
        }
    }
};

QTEST_MAIN(TestWriteFailures)
#include "test_write_failures.moc"
