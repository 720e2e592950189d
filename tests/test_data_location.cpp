// Where the data lives: beside the program when its folder holds a database the user may change,
// otherwise in the user's own data folder, filled from the installed template on its first use.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/app/app_context.h"
#include "core/app/data_location.h"
#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/app/shutdown.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/sqlite_api.h"
#include "support/damage.h"
#include "support/program_folder.h"

using namespace app;
using testing_support::ProgramFolder;
using testing_support::test_password;

namespace {

constexpr uid_t unprivileged_id = 65534;  // nobody

// Root passes every permission check, so whatever must meet a read-only or unreadable file runs
// as a user without privileges: in a child process that has given them up when the test runs as
// root, here otherwise. `check` returns a short text; so does this.
QString as_unprivileged(const std::function<QString()>& check) {
    if (::geteuid() != 0) {
        return check();
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(unprivileged_id) != 0 || ::setuid(unprivileged_id) != 0) {
            ::_exit(3);
        }
        const QByteArray answer = check().toUtf8();
        const ssize_t written = ::write(channel[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() ? 0 : 4);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        answer.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child failed";
    }
    return QString::fromUtf8(answer);
}

void set_mode(const QString& path, mode_t mode) {
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode) == 0, qPrintable(path));
}

mode_t mode_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

ino_t inode_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names, modes and contents of everything under a folder, to show that nothing was written there.
QString tree_fingerprint(const QString& root) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    paths.sort();
    for (const QString& path : paths) {
        hash.addData(path.toUtf8());
        hash.addData(QByteArray::number(mode_of(path)));
        hash.addData(read_all(path));
    }
    return hash.result().toHex();
}

QString password_in(const QString& ini_path) { return read_database_password(ini_path).value_or(QString()); }

// The questions of every subject as text, read with `password`; empty when it does not open.
QString questions_in(const QString& database, const QString& password) {
    try {
        auto c = data::Connection::open(database, password, data::Connection::Mode::read_only);
        QString all;
        for (const QString& table : data::subject_tables_on_form()) {
            data::Statement rows = c->prepare("select 問題 from " + data::quoted(table) + " order by 番号");
            while (rows.step()) {
                all += rows.column(0).toString() + "|";
            }
        }
        return all;
    } catch (const data::DataError&) {
        return QString();
    }
}

// Whether the file opens with `password` when the key derivation is cut to a single round: only a
// raw key, which is used as it stands, still opens then.
bool opens_without_derivation(const QString& database, const QString& password) {
    sqlite3* db = nullptr;
    const QByteArray key = password.toUtf8();
    const bool opened =
        sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
        sqlite3_exec(db, "pragma cipher_page_size = 4096", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "pragma kdf_iter = 1", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return opened;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A machine in a temporary folder: an installed prefix (bin/ and share/soranote holding the
// template) and a home whose data folder does not exist yet. Every folder can be walked by the
// unprivileged user; the home's share folder can be written by anyone, as a home can by its owner.
struct Machine {
    QTemporaryDir root;
    ProgramFolder bank;  // where the template's database and settings come from
    QString bin;
    QString installed;
    QString user;

    Machine() {
        const QDir r(root.path());
        bin = r.filePath("usr/bin");
        installed = r.filePath("usr/share/soranote");
        user = r.filePath("home/.local/share/Soranote");
        QDir().mkpath(bin);
        QDir().mkpath(installed);
        QDir().mkpath(r.filePath("home/.local/share"));
        QFile::copy(bank.database(), QDir(installed).filePath("kesp2010.dat"));
        QFile::copy(bank.file("soranote.ini"), QDir(installed).filePath("soranote.ini"));
        for (const QString& dir : {root.path(), r.filePath("usr"), bin, r.filePath("usr/share"), installed,
                                   r.filePath("home"), r.filePath("home/.local")}) {
            ::chmod(QFile::encodeName(dir).constData(), 0755);
        }
        ::chmod(QFile::encodeName(QDir(installed).filePath("kesp2010.dat")).constData(), 0644);
        ::chmod(QFile::encodeName(QDir(installed).filePath("soranote.ini")).constData(), 0644);
        ::chmod(QFile::encodeName(r.filePath("home/.local/share")).constData(), 0777);
    }
    ~Machine() {
        // Folders made read-only by a test must be removable again.
        QDirIterator it(root.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            ::chmod(QFile::encodeName(it.next()).constData(), 0777);
        }
    }
    QString template_file(const QString& name) const { return QDir(installed).filePath(name); }
    QString user_file(const QString& name) const { return QDir(user).filePath(name); }
    DataLocation choose() const { return choose_data_location(bin, user, installed); }
};

QString outcome_name(ClaimOutcome outcome) {
    switch (outcome) {
        case ClaimOutcome::ready:
            return "ready";
        case ClaimOutcome::running:
            return "running";
        case ClaimOutcome::unusable:
            return "unusable";
    }
    return "?";
}

// Chooses and claims as a program started in `program_folder` would, lets the lock go, and says
// where the data went and how the claim ended.
QString start_in(const QString& program_folder, const Machine& machine) {
    const DataLocation where = choose_data_location(program_folder, machine.user, machine.installed);
    std::unique_ptr<SingleInstance> lock;
    const ClaimOutcome outcome = claim_data_folder(where, lock);
    lock.reset();
    return where.folder + "|" + where.template_folder + "|" + outcome_name(outcome);
}

}  // namespace

class TestDataLocation : public QObject {
    Q_OBJECT

private slots:
    // The build folder and portable copies: the data stays where it is, and no user folder is made.
    void a_writable_program_folder_keeps_everything() {
        Machine machine;
        ProgramFolder portable;
        const QString before = portable.fingerprint();
        const DataLocation where = choose_data_location(portable.path(), machine.user, machine.installed);
        QCOMPARE(where.folder, portable.path());
        QVERIFY(where.portable());
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(where, lock), ClaimOutcome::ready);
        QVERIFY(lock->acquired());
        QCOMPARE(lock->lock_path(), portable.file("soranote.lock"));
        lock.reset();
        QCOMPARE(portable.fingerprint(), before);
        QVERIFY(!QFileInfo::exists(machine.user));
    }

    // Another user of the same machine gets another password.
    void every_users_copy_has_its_own_password() {
        Machine machine;
        const QString other_user = QDir(machine.root.path()).filePath("other/.local/share/Soranote");
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
        lock.reset();
        QCOMPARE(claim_data_folder(choose_data_location(machine.bin, other_user, machine.installed), lock),
                 ClaimOutcome::ready);
        lock.reset();
        const QString mine = password_in(machine.user_file("soranote.ini"));
        const QString theirs = password_in(QDir(other_user).filePath("soranote.ini"));
        QVERIFY(!mine.isEmpty() && !theirs.isEmpty());
        QVERIFY(mine != theirs);
        QVERIFY(!questions_in(QDir(other_user).filePath("kesp2010.dat"), theirs).isEmpty());
    }

    void the_first_start_copies_the_template() {
        Machine machine;
        const QString installed_before = tree_fingerprint(machine.root.path() + "/usr");
        const DataLocation where = machine.choose();
        QCOMPARE(where.folder, machine.user);
        QCOMPARE(where.template_folder, machine.installed);
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(where, lock), ClaimOutcome::ready);
        QCOMPARE(lock->lock_path(), machine.user_file("soranote.lock"));
        lock.reset();

        QCOMPARE(entries(machine.user), QStringList({"kesp2010.dat", "soranote.ini"}));
        QCOMPARE(mode_of(machine.user), mode_t(0700));
        QCOMPARE(mode_of(machine.user_file("soranote.ini")), mode_t(0600));
        QCOMPARE(mode_of(machine.user_file("kesp2010.dat")), mode_t(0600));
        QCOMPARE(tree_fingerprint(machine.root.path() + "/usr"), installed_before);

        // The copy has the template's questions under a password of its own: 256 random bits in
        // the user's settings, and the template's password no longer opens it.
        const QString template_password = password_in(machine.template_file("soranote.ini"));
        const QString password = password_in(machine.user_file("soranote.ini"));
        QVERIFY2(QRegularExpression("^x'[0-9a-f]{64}'$").match(password).hasMatch(), qPrintable(password));
        QVERIFY(opens_without_derivation(machine.user_file("kesp2010.dat"), password));
        QVERIFY(password != template_password);
        const QString questions = questions_in(machine.template_file("kesp2010.dat"), template_password);
        QVERIFY(!questions.isEmpty());
        QCOMPARE(questions_in(machine.user_file("kesp2010.dat"), password), questions);
        QCOMPARE(questions_in(machine.user_file("kesp2010.dat"), template_password), QString());

        // The copy opens like the program folder's database does.
        AppContext context(where.folder);
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
    }

    // The second start finds the user's own database and settings and leaves them as they are,
    // whatever the template says now.
    void the_second_start_uses_the_users_copy() {
        Machine machine;
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
        lock.reset();
        {
            auto c = data::Connection::open(machine.user_file("kesp2010.dat"), password_in(machine.user_file("soranote.ini")));
            c->exec("update 航空法規 set チェック = 1");
        }
        const QByteArray marked = read_all(machine.user_file("kesp2010.dat"));
        QFile::remove(machine.template_file("kesp2010.dat"));
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
        lock.reset();
        QCOMPARE(read_all(machine.user_file("kesp2010.dat")), marked);
    }

    // Settings lost from the user's folder come back from the template when the database is a
    // copy from before copies had passwords of their own, which the template's still opens. The
    // password of any other copy went with the settings: the folder is unusable and left alone.
    void missing_settings_alone_are_copied_again_data() {
        QTest::addColumn<bool>("own_password");
        QTest::newRow("a copy under the template's password") << false;
        QTest::newRow("a copy under its own password") << true;
    }
    void missing_settings_alone_are_copied_again() {
        QFETCH(bool, own_password);
        Machine machine;
        std::unique_ptr<SingleInstance> lock;
        if (own_password) {
            QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
            lock.reset();
        } else {
            QVERIFY(QDir().mkpath(machine.user));
            QVERIFY(QFile::copy(machine.template_file("kesp2010.dat"), machine.user_file("kesp2010.dat")));
        }
        const QByteArray database = read_all(machine.user_file("kesp2010.dat"));
        const QString questions = questions_in(machine.template_file("kesp2010.dat"), test_password);
        QFile::remove(machine.user_file("soranote.ini"));
        QString reason;
        QCOMPARE(claim_data_folder(machine.choose(), lock, &reason),
                 own_password ? ClaimOutcome::unusable : ClaimOutcome::ready);
        lock.reset();
        if (own_password) {
            QVERIFY2(reason.contains("soranote.ini") && reason.contains("パスワード"), qPrintable(reason));
            QCOMPARE(entries(machine.user), QStringList({"kesp2010.dat"}));
            QCOMPARE(read_all(machine.user_file("kesp2010.dat")), database);
        } else {
            // The settings came back, and the old copy then got a password of its own.
            QCOMPARE(mode_of(machine.user_file("soranote.ini")), mode_t(0600));
            const QString password = password_in(machine.user_file("soranote.ini"));
            QVERIFY(!password.isEmpty() && password != test_password);
            QCOMPARE(questions_in(machine.user_file("kesp2010.dat"), password), questions);
        }
    }

    // A copy made before copies had passwords of their own moves to its own on the next start,
    // its record kept; a move cut short at either step is finished or undone by the start after.
    void an_old_copy_gets_its_own_password_data() {
        QTest::addColumn<QString>("stopped");
        QTest::newRow("not begun") << "none";
        QTest::newRow("stopped with the new copy made") << "copy made";
        QTest::newRow("stopped with the settings switched") << "settings switched";
    }
    void an_old_copy_gets_its_own_password() {
        QFETCH(QString, stopped);
        Machine machine;
        QVERIFY(QDir().mkpath(machine.user));
        QVERIFY(QFile::copy(machine.template_file("kesp2010.dat"), machine.user_file("kesp2010.dat")));
        QVERIFY(QFile::copy(machine.template_file("soranote.ini"), machine.user_file("soranote.ini")));
        testing_support::run_sql_on(machine.user_file("kesp2010.dat"), "update 航空法規 set チェック = 1");
        const QString moved = machine.user_file("kesp2010.dat.rekey");
        if (stopped != "none") {
            QVERIFY(QFile::copy(machine.user_file("kesp2010.dat"), moved));
            data::Connection::open(moved, test_password)->rekey("half-way");
            set_mode(moved, 0600);  // as the program makes it
        }
        if (stopped == "settings switched") {
            QSettings ini(machine.user_file("soranote.ini"), QSettings::IniFormat);
            ini.setValue("database/password", "half-way");
        }
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
        lock.reset();
        const QString password = password_in(machine.user_file("soranote.ini"));
        QVERIFY(!password.isEmpty() && password != test_password);
        if (stopped == "settings switched") {
            QCOMPARE(password, QString("half-way"));  // finished, not begun again
        }
        auto c = data::Connection::open(machine.user_file("kesp2010.dat"), password);
        data::Statement marked = c->prepare("select count(*) from 航空法規 where チェック = 0");
        QVERIFY(marked.step());
        QCOMPARE(marked.column(0).toInt(), 0);
        QCOMPARE(entries(machine.user), QStringList({"kesp2010.dat", "soranote.ini"}));
        QCOMPARE(mode_of(machine.user_file("kesp2010.dat")), mode_t(0600));
    }

    // A copy keyed by an earlier version with its own random password, put through the key
    // derivation, moves to the same digits as a raw key on its next start, its record kept; a move
    // cut short at either step is finished or begun again by the start after. A password of the
    // user's own choosing is left as it is.
    void a_derived_key_becomes_a_raw_key_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QString>("expected");
        const QString hex = QString("0123456789abcdef").repeated(4);
        const QString raw = "x'" + hex + "'";
        QTest::newRow("not begun") << hex << "none" << raw;
        QTest::newRow("stopped with the new copy made") << hex << "copy made" << raw;
        QTest::newRow("stopped with the settings switched") << hex << "settings switched" << raw;
        QTest::newRow("a raw key already") << raw << "none" << raw;
        QTest::newRow("a password of the user's") << "mein Kennwort" << "none" << "mein Kennwort";
    }
    void a_derived_key_becomes_a_raw_key() {
        QFETCH(QString, password);
        QFETCH(QString, stopped);
        QFETCH(QString, expected);
        Machine machine;
        QVERIFY(QDir().mkpath(machine.user));
        const QString database = machine.user_file("kesp2010.dat");
        QVERIFY(QFile::copy(machine.template_file("kesp2010.dat"), database));
        QVERIFY(QFile::copy(machine.template_file("soranote.ini"), machine.user_file("soranote.ini")));
        set_mode(database, 0600);
        testing_support::run_sql_on(database, "update 航空法規 set チェック = 1");
        data::Connection::open(database, test_password)->rekey(password);
        QSettings(machine.user_file("soranote.ini"), QSettings::IniFormat).setValue("database/password", password);
        const QString moved = machine.user_file("kesp2010.dat.rekey");
        if (stopped != "none") {
            QVERIFY(QFile::copy(database, moved));
            data::Connection::open(moved, password)->rekey(expected);
            set_mode(moved, 0600);
        }
        if (stopped == "settings switched") {
            QSettings(machine.user_file("soranote.ini"), QSettings::IniFormat).setValue("database/password", expected);
        }
        const QByteArray before = read_all(database);
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
        lock.reset();
        QCOMPARE(password_in(machine.user_file("soranote.ini")), expected);
        QCOMPARE(opens_without_derivation(database, expected), expected.startsWith("x'"));
        if (expected == password) {
            QCOMPARE(read_all(database), before);  // not touched
        }
        auto c = data::Connection::open(database, expected);
        data::Statement unmarked = c->prepare("select count(*) from 航空法規 where チェック = 0");
        QVERIFY(unmarked.step());
        QCOMPARE(unmarked.column(0).toInt(), 0);
        QCOMPARE(entries(machine.user), QStringList({"kesp2010.dat", "soranote.ini"}));
        QCOMPARE(mode_of(database), mode_t(0600));
        AppContext context(machine.user);
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
    }

    // A user's copy whose first page is damaged is refused as damaged, not as a wrong password:
    // the later pages are checked under the raw key as well as under a derived one.
    void a_damaged_first_page_of_a_users_copy_is_damage() {
        Machine machine;
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::ready);
        lock.reset();
        QVERIFY(testing_support::flip_bytes(machine.user_file("kesp2010.dat"), 2048));  // inside the 4 KB first page
        AppContext context(machine.user);
        QString reason;
        QCOMPARE(open_question_database(context, &reason), OpenOutcome::damaged);
        QCOMPARE(reason, QString("先頭のページが壊れています"));
    }

    // A program folder this user may not change (a read-only copy) is a template: the user gets
    // a copy of its database, and the folder is left as it is. That holds for a writable database
    // in a read-only folder too: its journal and the maintenance's working copies could not be
    // made beside it.
    void a_read_only_program_folder_is_a_template_data() {
        QTest::addColumn<int>("database_mode");
        QTest::newRow("read-only database") << 0444;
        QTest::newRow("writable database") << 0666;
    }
    void a_read_only_program_folder_is_a_template() {
        QFETCH(int, database_mode);
        Machine machine;
        ProgramFolder portable;
        set_mode(portable.file("kesp2010.dat"), mode_t(database_mode));
        set_mode(portable.file("soranote.ini"), 0444);
        set_mode(portable.path(), 0555);
        auto restore = qScopeGuard([&] { set_mode(portable.path(), 0700); });
        const QString before = portable.fingerprint();
        const QString answer = as_unprivileged([&] { return start_in(portable.path(), machine); });
        QCOMPARE(answer, machine.user + "|" + portable.path() + "|ready");
        QCOMPARE(questions_in(machine.user_file("kesp2010.dat"), password_in(machine.user_file("soranote.ini"))),
                 questions_in(portable.database(), test_password));
        QCOMPARE(portable.fingerprint(), before);
        QCOMPARE(entries(portable.path()), QStringList({"kesp2010.dat", "soranote.ini"}));
    }

    // The installed layout, run by an ordinary user: nothing under the prefix may be written, and
    // the prefix's folders are as they were afterwards.
    void the_installed_layout_writes_only_the_users_folder() {
        Machine machine;
        for (const QString& dir : {machine.bin, machine.installed}) {
            set_mode(dir, 0555);
        }
        const QString installed_before = tree_fingerprint(machine.root.path() + "/usr");
        const QString answer = as_unprivileged([&] { return start_in(machine.bin, machine); });
        QCOMPARE(answer, machine.user + "|" + machine.installed + "|ready");
        QCOMPARE(entries(machine.user), QStringList({"kesp2010.dat", "soranote.ini"}));
        QCOMPARE(tree_fingerprint(machine.root.path() + "/usr"), installed_before);
    }

    // An installed template that is missing or cannot be read leaves the user's folder as it was
    // (not made at all on a first start, or without a half database), so that start-up reports the
    // database as not found, as it does for a program folder without one.
    void a_broken_template_is_unusable_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("no template database") << "no database" << false;
        QTest::newRow("no template settings") << "no settings" << false;
        QTest::newRow("no template folder") << "no folder" << false;
        QTest::newRow("unreadable template database") << "unreadable database" << true;
        QTest::newRow("unreadable template settings") << "unreadable settings" << true;
    }
    void a_broken_template_is_unusable() {
        QFETCH(QString, how);
        QFETCH(bool, unprivileged);
        Machine machine;
        if (how == "no database") {
            QFile::remove(machine.template_file("kesp2010.dat"));
        } else if (how == "no settings") {
            QFile::remove(machine.template_file("soranote.ini"));
        } else if (how == "no folder") {
            QDir(machine.installed).removeRecursively();
        } else if (how == "unreadable database") {
            set_mode(machine.template_file("kesp2010.dat"), 0);
        } else if (how == "unreadable settings") {
            set_mode(machine.template_file("soranote.ini"), 0);
        }
        const auto start = [&] { return start_in(machine.bin, machine); };
        const QString answer = unprivileged ? as_unprivileged(start) : start();
        QCOMPARE(answer, machine.user + "|" + machine.installed + "|unusable");
        QVERIFY(!QFileInfo::exists(machine.user_file("kesp2010.dat")));
        for (const QString& name : entries(machine.user)) {
            QVERIFY2(!name.endsWith(".part"), qPrintable(name));  // no working copy left behind
        }
    }

    // A user folder that cannot be made (a file in the way) is unusable too.
    void an_unmakeable_user_folder_is_unusable() {
        Machine machine;
        QFile blocker(machine.user);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(machine.choose(), lock), ClaimOutcome::unusable);
        QCOMPARE(claim_data_folder({QString(), machine.installed}, lock), ClaimOutcome::unusable);
    }

    // The user's folder has its lock like a program folder: a second copy finds it held, and
    // copies nothing meanwhile.
    void the_users_folder_is_locked() {
        Machine machine;
        std::unique_ptr<SingleInstance> first;
        QCOMPARE(claim_data_folder(machine.choose(), first), ClaimOutcome::ready);
        std::unique_ptr<SingleInstance> second;
        QVERIFY(QFile::remove(machine.user_file("soranote.ini")));
        QCOMPARE(claim_data_folder(machine.choose(), second), ClaimOutcome::running);
        QVERIFY(!QFileInfo::exists(machine.user_file("soranote.ini")));
    }

    // The maintenance at the end of a run works in the user's folder: its working copies are made
    // there, and the installed template is never touched.
    void maintenance_follows_the_users_folder() {
        Machine machine;
        const QString installed_before = tree_fingerprint(machine.root.path() + "/usr");
        const DataLocation where = machine.choose();
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(claim_data_folder(where, lock), ClaimOutcome::ready);
        const ino_t before = inode_of(machine.user_file("kesp2010.dat"));
        AppContext context(where.folder);
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
        context.maintenance_due = true;
        run_shutdown(context);
        // The compacted copy was renamed over the user's database.
        QVERIFY(inode_of(machine.user_file("kesp2010.dat")) != before);
        QCOMPARE(entries(machine.user), QStringList({"kesp2010.dat", "soranote.ini", "soranote.lock"}));
        QCOMPARE(open_question_database(context), OpenOutcome::opened);
        QCOMPARE(tree_fingerprint(machine.root.path() + "/usr"), installed_before);
    }

    // A portable folder shared by several users: one holding the lock under a 077 umask leaves
    // the others "already running", not refused; a lock file left readable by its maker alone
    // (by an earlier version) is named as such.
    void another_user_of_a_shared_folder_meets_the_lock() {
        QTemporaryDir shared;
        set_mode(shared.path(), 0777);
        const auto other_user_state = [&] {
            return as_unprivileged([&] {
                const SingleInstance lock(shared.path());
                return QString::number(int(lock.state())) + " " + lock.problem();
            });
        };
        {
            const mode_t before = ::umask(077);
            const SingleInstance running(shared.path());
            ::umask(before);
            QVERIFY(running.acquired());
            QCOMPARE(other_user_state(), QString::number(int(SingleInstance::State::busy)) + " ");
        }
        const QString left = SingleInstance::lock_path_for(shared.path());
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        set_mode(left, 0600);
        const QString answer = other_user_state();
        QVERIFY2(answer.startsWith(QString::number(int(SingleInstance::State::failed))) &&
                     answer.contains("ほかのユーザー"),
                 qPrintable(answer));
    }

    void the_installed_template_sits_beside_bin() {
        QCOMPARE(installed_template_folder("/usr/bin"), QString("/usr/share/soranote"));
        QCOMPARE(installed_template_folder("/opt/soranote/bin/"), QString("/opt/soranote/share/soranote"));
    }
};

QTEST_GUILESS_MAIN(TestDataLocation)
#include "test_data_location.moc"
