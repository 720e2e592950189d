// Start-up: the single-copy lock, opening the database, the three failure messages and the splash.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "gui/app/application.h"
#include "core/app/open_database.h"
#include "core/app/single_instance.h"
#include "gui/app/start_form.h"
#include "core/data/connection.h"
#include "core/data/schema.h"
#include "gui/practice/subject_form.h"
#include "support/damage.h"
#include "support/message_recorder.h"
#include "support/program_folder.h"

using namespace app;
using testing_support::MessageRecorder;
using testing_support::ProgramFolder;
using testing_support::test_password;

namespace {

void run_sql(const ProgramFolder& folder, const QString& sql) {
    // The connection lives only for this statement and goes at the end of the function.
    auto c = data::Connection::open(folder.database(), test_password);
    c->exec(sql);
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // In a helper, a failing `QVERIFY` returns from the helper only. The failure is still recorded
    // for the test.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Puts the folder into one of the broken states start-up must survive.
void break_folder(const ProgramFolder& folder, const QString& how) {
    // Each `how` is a row name used by the data functions below. Any unknown name fails the test,
    // and "intact" leaves the folder as made.
    if (how == "missing file") {
        QFile::remove(folder.database());
    } else if (how == "no password setting") {
        write_file(folder.file("soranote.ini"), "[database]\n");
    } else if (how == "no settings file") {
        QFile::remove(folder.file("soranote.ini"));
    } else if (how == "wrong password") {
        write_file(folder.file("soranote.ini"), "[database]\npassword=guess\n");
    } else if (how == "not a database") {
        // 8192 copies of one byte, not a database.
        write_file(folder.database(), QByteArray(8192, '\x5a'));
    } else if (how == "empty file") {
        write_file(folder.database(), QByteArray());
    } else if (how == "no settings table") {
        run_sql(folder, "drop table 設定");
    } else if (how == "empty settings") {
        run_sql(folder, "delete from 設定");
    } else if (how == "no version field") {
        // The settings table is replaced by one with only a size column and one row, so the
        // version field is missing.
        run_sql(folder, "drop table 設定");
        run_sql(folder, "create table 設定 (フォントサイズ NUMERIC)");
        run_sql(folder, "insert into 設定 values (12)");
    } else if (how == "version 2009") {
        // The stored version is changed to 2009, which `opening_data` expects to be reported as
        // the wrong version.
        run_sql(folder, "update 設定 set 問題バージョン = 2009");
    } else if (how == "version as text") {
        run_sql(folder, "update 設定 set 問題バージョン = '2010'");
    } else if (how == "version null") {
        run_sql(folder, "update 設定 set 問題バージョン = null");
    } else if (how == "no subject table") {
        run_sql(folder, "drop table 航空通信");
    } else if (how == "subject without its check field") {
        testing_support::drop_field(folder.database(), "航空法規", "チェック");
    } else if (how == "settings without the launch counter") {
        testing_support::drop_field(folder.database(), "設定", "起動回数");
    } else if (how == "a table added by a later version") {
        // An extra table and an extra column must not stop opening, as the "opened" row shows.
        run_sql(folder, "create table 後の版の表 (x INTEGER); alter table 航空工学 add column 識別 INTEGER");
    } else if (how == "damaged first page") {
        // `flip_page` damages page 1; the later case damages the root page of a subject table.
        QVERIFY(testing_support::flip_page(folder.database(), 1));
    } else if (how == "journal is a folder") {
        // A folder takes the journal file's path.
        QVERIFY(QDir().mkdir(folder.database() + "-journal"));
    } else if (how == "database is a folder") {
        QFile::remove(folder.database());
        QVERIFY(QDir().mkdir(folder.database()));
    } else if (how == "damaged page") {
        QVERIFY(testing_support::flip_page(folder.database(), testing_support::root_page_of(folder.database(), "航空気象")));
    } else if (how != "intact") {
        QFAIL(qPrintable("unknown case " + how));
    }
}

// True while some process holds a kernel lock on the file.
bool file_is_locked(const QString& path) {
    // Reads the file's inode. A file that cannot be found counts as unlocked.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    // `/proc/locks` lists each kernel lock with a device:inode field. The needle ":<inode> "
    // matches the end of that field.
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray needle = ":" + QByteArray::number(qulonglong(st.st_ino)) + " ";
    return locks.readAll().contains(needle);
}

// True while the process has the file open (it is running on that database).
bool process_has_open(qint64 pid, const QString& path) {
    // The canonical path is used because each entry of `/proc/<pid>/fd` is a link to the canonical
    // path of an open file.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target) {
            return true;
        }
    }
    return false;
}

bool holds_nothing(const QString& folder) {
    // True when the folder has no entries of any kind, hidden ones included.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets (or, with a null value, removes) an environment variable of this process until it goes.
class EnvironmentOverride {
public:
    // Records the old value and whether the variable was set. A null value unsets the variable,
    // while a non-null value, even an empty one, sets it.
    EnvironmentOverride(const char* name, const QByteArray& value)
        : name_(name), before_(qgetenv(name)), was_set_(qEnvironmentVariableIsSet(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Restores the old value if there was one; otherwise unsets the variable.
    ~EnvironmentOverride() { was_set_ ? qputenv(name_, before_) : qunsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals used here
    // do.
    const char* name_;
    QByteArray before_;
    bool was_set_;
};

void close_all_windows() {
    // Closes every top-level window and then delivers deferred deletes, so none of them carries
    // over into the next test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { close_all_windows(); }

    void opening_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("outcome");
        // The outcomes are compared as ints so that the data column needs no registered enum type.
        const int opened = int(OpenOutcome::opened);
        const int not_found = int(OpenOutcome::not_found);
        const int wrong_version = int(OpenOutcome::wrong_version);
        const int damaged = int(OpenOutcome::damaged);
        const int no_password = int(OpenOutcome::no_password);
        const int wrong_password = int(OpenOutcome::wrong_password);
        const int incomplete = int(OpenOutcome::incomplete);
        const int unreadable = int(OpenOutcome::unreadable);
        // "not a database" reads as a wrong password and an empty file as damaged. The text '2010'
        // opens, so the version is compared by value, not by type, while a null version counts as
        // the wrong version.
        for (const auto& [how, outcome] : std::vector<std::pair<QString, int>>{
                 {"intact", opened},
                 {"version as text", opened},
                 {"missing file", not_found},
                 {"no settings file", no_password},
                 {"no password setting", no_password},
                 {"wrong password", wrong_password},
                 {"not a database", wrong_password},
                 {"empty file", damaged},
                 {"no settings table", incomplete},
                 {"empty settings", incomplete},
                 {"no version field", incomplete},
                 {"version 2009", wrong_version},
                 {"version null", wrong_version},
                 {"no subject table", incomplete},
                 {"subject without its check field", incomplete},
                 {"settings without the launch counter", incomplete},
                 {"a table added by a later version", opened},
                 {"damaged page", damaged},
                 {"damaged first page", damaged},
                 {"journal is a folder", unreadable},
                 {"database is a folder", unreadable},
             }) {
            QTest::newRow(qPrintable(how)) << how << outcome;
        }
    }
    void opening() {
        QFETCH(QString, how);
        QFETCH(int, outcome);
        ProgramFolder folder;
        break_folder(folder, how);
        // Taken after breaking the folder, so only what opening does is compared.
        const QString before = folder.fingerprint();
        AppContext context(folder.path());
        QCOMPARE(int(open_question_database(context)), outcome);
        // A connection and a settings recordset are kept only when the database opened.
        QCOMPARE(bool(context.db_connection), outcome == int(OpenOutcome::opened));
        QCOMPARE(bool(context.settings_rs), outcome == int(OpenOutcome::opened));
        context.close_database();
        QCOMPARE(folder.fingerprint(), before);  // no failure writes anything
    }

    void failures_show_one_message_and_no_splash_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // A file that is there is never "not found": each failure says what is wrong with it.
        const QString title = " Soranote";
        QTest::newRow("missing") << "missing file" << "問題データベースが見つかりません  " << title;
        QTest::newRow("version") << "version 2009" << "問題データベースのバージョンが違います  " << title;
        QTest::newRow("wrong password")
            << "wrong password"
            << "問題データベースを開けません。\n設定ファイルのパスワードが違うか、問題データベースではないファイルです  "
            << title;
        QTest::newRow("damaged first page")
            << "damaged first page"
            << "問題データベースが壊れているため起動できません。\n先頭のページが壊れています\nファイルには何も書き込んでいません  "
            << title;
        QTest::newRow("journal is a folder")
            << "journal is a folder"
            << "問題データベースを読み込めません\n作業ファイル「kesp2010.dat-journal」の場所にフォルダーなど、ファイルでないものがあります  "
            << title;
        QTest::newRow("no subject table")
            << "no subject table" << "問題データベースに必要な表または欄がありません\n表「航空通信」がありません  " << title;
        QTest::newRow("subject without a field")
            << "subject without its check field"
            << "問題データベースに必要な表または欄がありません\n表「航空法規」に欄「チェック」がありません  " << title;
        QTest::newRow("no settings row")
            << "empty settings" << "問題データベースに必要な表または欄がありません\n表「設定」に行がありません  " << title;
        QTest::newRow("no password setting")
            << "no password setting"
            << "問題データベースのパスワードが分かりません\n設定ファイル「soranote.ini」にデータベースのパスワード（database/password）がありません  "
            << title;
    }
    void failures_show_one_message_and_no_splash() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, title);
        ProgramFolder folder;
        break_folder(folder, how);
        MessageRecorder messages;
        AppContext context(folder.path());
        Application application(context);
        // `start()` fails with exactly one OK-only information message. No splash is shown and no
        // connection is kept.
        QVERIFY(!application.start());
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].text, text);
        QCOMPARE(messages.shown()[0].title, title);
        QCOMPARE(messages.shown()[0].icon, ui::MessageIcon::information);
        QCOMPARE(messages.shown()[0].buttons, ui::MessageButtons::ok);
        QVERIFY(!application.splash());
        QVERIFY(!context.db_connection);
    }

    void splash_shows_for_two_seconds_then_the_subject_form() {
        ProgramFolder folder;
        MessageRecorder messages;
        AppContext context(folder.path());
        Application application(context);
        // The spy sees the subject form appear after the splash.
        QSignalSpy subject_shown(&application, &Application::subject_form_shown);
        QVERIFY(application.start());
        StartForm* splash = application.splash();
        QVERIFY(splash);
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        QCOMPARE(splash->size(), QSize(540, 200));
        QCOMPARE(splash->cursor().shape(), Qt::WaitCursor);
        // The splash's timer runs for 2000 ms, and the subject form must not appear before it
        // fires.
        QVERIFY(splash->timer.isActive());
        QCOMPARE(splash->timer.interval(), 2000);
        QVERIFY(subject_shown.isEmpty());
        // Allows up to 5 s for the 2 s splash.
        QTRY_COMPARE_WITH_TIMEOUT(subject_shown.size(), 1, 5000);
        // The signal carries the subject form it showed.
        auto* form = subject_shown[0][0].value<practice::SubjectForm*>();
        QVERIFY(form->isVisible());
        QCOMPARE(form->cmd[5]->text(), QString("終  了"));  // at start-up its quit ends the program
        QVERIFY(!form->isModal());
        // The splash goes away once the subject form is up, and no message was shown.
        QTRY_VERIFY(!application.splash());
        QVERIFY(messages.shown().isEmpty());
    }

    // The running copy and the second one differ in their session environment; the lock must
    // not care.
    void a_second_copy_is_refused_until_the_first_is_gone_data() {
        // Either the first copy has `XDG_RUNTIME_DIR` and the second copy (this process) lacks it,
        // or the other way round.
        QTest::addColumn<bool>("first_has_runtime_dir");
        QTest::newRow("first with XDG_RUNTIME_DIR") << true;
        QTest::newRow("second with XDG_RUNTIME_DIR") << false;
    }
    void a_second_copy_is_refused_until_the_first_is_gone() {
        QFETCH(bool, first_has_runtime_dir);
        ProgramFolder folder;
        QTemporaryDir runtime_dir;
        // The first copy is the real program, running from its own program folder.
        const QString exe = folder.file("soranote");
        // Copied into the program folder, so the real program runs on that folder's database.
        QVERIFY(QFile::copy(SORANOTE_EXE, exe));
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (first_has_runtime_dir) {
            env.insert("XDG_RUNTIME_DIR", runtime_dir.path());
        } else {
            env.remove("XDG_RUNTIME_DIR");
        }
        // Gives this process, the second copy, the opposite setting from the first. It is restored
        // when the test ends.
        const EnvironmentOverride runtime("XDG_RUNTIME_DIR",
                                          first_has_runtime_dir ? QByteArray() : runtime_dir.path().toLocal8Bit());
        first.setProcessEnvironment(env);
        first.start(exe);
        QVERIFY(first.waitForStarted());
        // Kills the first copy on every way out, including an early return from a failed check.
        auto stop_first = qScopeGuard([&] {
            first.kill();
            first.waitForFinished();
        });
        // Once the first copy has its database open, it is running by any measure.
        QTRY_VERIFY_WITH_TIMEOUT(process_has_open(first.processId(), folder.database()), 60000);

        MessageRecorder messages;
        {
            AppContext context(folder.path());
            Application second(context);
            QVERIFY(!second.start());
            QCOMPARE(messages.shown().size(), 1);
            QCOMPARE(messages.shown()[0].text, QString("「Soranote」はすでに起動しています  "));
            QCOMPARE(messages.shown()[0].title, QString(" 確認"));
            QCOMPARE(messages.shown()[0].icon, ui::MessageIcon::information);
            QVERIFY(!context.db_connection);
        }
        // The refusal leaves the first copy running.
        QCOMPARE(first.state(), QProcess::Running);

        // A copy killed outright leaves no lock behind.
        first.kill();
        QVERIFY(first.waitForFinished());
        // Clears the recorded message, so only messages from the next copy are checked.
        messages.clear();
        AppContext context(folder.path());
        Application next(context);
        QVERIFY(next.start());
        QVERIFY(messages.shown().isEmpty());
        QVERIFY(context.db_connection);
    }

    void the_lock_is_per_program_folder() {
        QTemporaryDir a;
        QTemporaryDir b;
        // A second lock on the same folder is busy, while a different folder locks independently.
        SingleInstance first(a.path());
        SingleInstance again(a.path());
        SingleInstance other(b.path());
        QVERIFY(first.acquired());
        QCOMPARE(again.state(), SingleInstance::State::busy);
        QVERIFY(other.acquired());
    }

    // The lock is a file of the folder, held only while the lock is, and nothing is left in the
    // temporary or session folders, whichever of them the environment names.
    void the_lock_lives_in_the_folder_alone_data() {
        QTest::addColumn<bool>("runtime_dir_set");
        QTest::newRow("with XDG_RUNTIME_DIR") << true;
        QTest::newRow("without XDG_RUNTIME_DIR") << false;
    }
    void the_lock_lives_in_the_folder_alone() {
        QFETCH(bool, runtime_dir_set);
        ProgramFolder folder;
        QTemporaryDir runtime_dir;
        QTemporaryDir temp_dir;
        // `XDG_RUNTIME_DIR` is set or unset depending on the row, and `TMPDIR` always points at
        // `temp_dir`. Anything written to either place would then show.
        const EnvironmentOverride runtime("XDG_RUNTIME_DIR",
                                          runtime_dir_set ? runtime_dir.path().toLocal8Bit() : QByteArray());
        const EnvironmentOverride tmp("TMPDIR", temp_dir.path().toLocal8Bit());

        const QString lock = folder.file("soranote.lock");
        {
            MessageRecorder messages;
            AppContext context(folder.path());
            Application application(context);
            QVERIFY(application.start());
            // The lock file holds a kernel lock while the application runs.
            QVERIFY(file_is_locked(lock));
            QVERIFY(holds_nothing(runtime_dir.path()));
            QVERIFY(holds_nothing(temp_dir.path()));
            application.end_application(false);
        }
        // After the application ends and is destroyed, the lock file is gone.
        QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(holds_nothing(runtime_dir.path()));
        QVERIFY(holds_nothing(temp_dir.path()));
    }

    // A lock that cannot be made guards nothing: the program does not run unguarded but ends,
    // before opening the database, with a message that says what stands in the lock's place. A
    // FIFO there must not hold the start: a watchdog writes to it after a while, which ends a
    // waiting open, and the test fails if it had to.
    void no_lock_no_start_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        // Every message starts with this text and ends with the row's description of the lock's
        // place.
        const QString head = "問題データベースを使う準備ができません。\nロックファイル「soranote.lock」";
        QTest::newRow("a folder in the lock's place") << "folder" << head + "の場所にフォルダーがあります。取り除いてください  ";
        QTest::newRow("a symbolic link in the lock's place") << "link" << head + "がシンボリックリンクです。取り除いてください  ";
        QTest::newRow("a FIFO in the lock's place")
            << "fifo" << head + "がふつうのファイルではありません（FIFO など）。取り除いてください  ";
    }
    void no_lock_no_start() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        ProgramFolder folder;
        const QString lock = folder.file("soranote.lock");
        const QByteArray lock_name = QFile::encodeName(lock);
        QTemporaryDir elsewhere;
        // A folder, a link to a missing file in `elsewhere`, or a FIFO is put where the lock file
        // belongs.
        if (how == "folder") {
            QVERIFY(QDir().mkdir(lock));
        } else if (how == "link") {
            // The link dangles, so following it would create `elsewhere/target`; the final check
            // would see it.
            QVERIFY(QFile::link(QDir(elsewhere.path()).filePath("target"), lock));
        } else {
            QVERIFY(::mkfifo(lock_name.constData(), 0644) == 0);
        }
        // `done` is set once `start()` returns. `had_to_unblock` records whether the watchdog had
        // to release a blocked open.
        std::atomic<bool> done{false};
        std::atomic<bool> had_to_unblock{false};
        std::thread watchdog([&] {
            // Waits up to 3 s (30 × 100 ms) before stepping in.
            for (int i = 0; i < 30 && !done; ++i) {
                QThread::msleep(100);
            }
            // Opening the writing end succeeds only while something waits at the reading end.
            while (!done && how == "fifo") {
                const int fd = ::open(lock_name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    had_to_unblock = true;
                    ::close(fd);
                }
                QThread::msleep(50);
            }
        });
        // Built directly to read the state and problem text. The application then makes its own
        // attempt.
        const SingleInstance direct(folder.path());
        const SingleInstance::State state = direct.state();
        const QString problem = direct.problem();
        MessageRecorder messages;
        AppContext context(folder.path());
        Application application(context);
        const bool started = application.start();
        done = true;
        watchdog.join();
        QVERIFY(!had_to_unblock);
        QCOMPARE(state, SingleInstance::State::failed);
        // The message must include the lock's own description of the problem.
        QVERIFY(text.contains(problem));
        QVERIFY(!started);
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].text, text);
        QCOMPARE(messages.shown()[0].title, QString(" Soranote"));
        QVERIFY(!context.db_connection);
        QVERIFY(QDir(elsewhere.path()).isEmpty());  // nothing made through the link
    }

    // Another user sharing a portable folder must be able to open the lock file, whatever umask
    // its maker had: the file has the mode it is made with, readable by all.
    void the_lock_file_is_readable_by_all_under_any_umask() {
        ProgramFolder folder;
        // Under umask 077 any mode left to the umask would lose the group and other bits. The old
        // umask is restored at once.
        const mode_t before = ::umask(077);
        SingleInstance lock(folder.path());
        ::umask(before);
        QVERIFY(lock.acquired());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(lock.lock_path()).constData(), &st), 0);
        // Getting 0644 under umask 077 shows the group and other read bits were not masked off.
        QCOMPARE(st.st_mode & 0777, mode_t(0644));
    }

    // One that finds the file already locked gets `busy`; once the holder lets go (and removes
    // the name), the next one locks a fresh file.
    void a_lock_let_go_is_taken_by_the_next() {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(dir.path());
        QVERIFY(first->acquired());
        // A temporary lock is busy while `first` holds the lock, and it is destroyed at the end of
        // this statement.
        QCOMPARE(SingleInstance(dir.path()).state(), SingleInstance::State::busy);
        first.reset();
        // `lock_path_for` gives the lock's path without taking the lock. No file is left once the
        // holder has gone.
        QVERIFY(!QFileInfo::exists(SingleInstance::lock_path_for(dir.path())));
        SingleInstance next(dir.path());
        QVERIFY(next.acquired());
        QVERIFY(file_is_locked(next.lock_path()));
    }

    // The installed layout: the data folder is the user's, filled from the template on the first
    // start; a template that is missing gets the message of a missing database, one without its
    // settings a message that says so, and no database is made for either.
    void the_users_folder_at_start_up_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("starts");
        QTest::newRow("first start") << "first" << true;
        QTest::newRow("second start") << "second" << true;
        QTest::newRow("no template") << "no template" << false;
        QTest::newRow("template without settings") << "no settings" << false;
    }
    void the_users_folder_at_start_up() {
        QFETCH(QString, how);
        QFETCH(bool, starts);
        // `installed` plays the template folder. The user folder sits under a temporary home and
        // is only made beforehand for the "second" case.
        ProgramFolder installed;
        QTemporaryDir home;
        const QString user = QDir(home.path()).filePath("Soranote");
        if (how == "no template") {
            QFile::remove(installed.database());
        } else if (how == "no settings") {
            QFile::remove(installed.file("soranote.ini"));
        } else if (how == "second") {
            QVERIFY(QDir().mkdir(user));
            QVERIFY(QFile::copy(installed.database(), QDir(user).filePath("kesp2010.dat")));
            QVERIFY(QFile::copy(installed.file("soranote.ini"), QDir(user).filePath("soranote.ini")));
            // Removing the template database proves the second start uses only the user's copy.
            QFile::remove(installed.database());  // the user's copy is all that is needed now
        }
        const QString installed_before = installed.fingerprint();
        MessageRecorder messages;
        AppContext context(user);
        // Points the context at the template folder to fill the user folder from.
        context.template_folder = installed.path();
        Application application(context);
        QCOMPARE(application.start(), starts);
        // The template folder is never written, whether the start succeeds or fails.
        QCOMPARE(installed.fingerprint(), installed_before);
        if (starts) {
            QVERIFY(messages.shown().isEmpty());
            QVERIFY(context.db_connection);
            QVERIFY(application.splash());
            QVERIFY(file_is_locked(QDir(user).filePath("soranote.lock")));
            application.end_application(false);
        } else {
            // No database anywhere is "not found"; a template database without its settings
            // cannot be copied.
            const QString text = how == "no template" ? QString("問題データベースが見つかりません  ")
                                                      : "問題データベースを使う準備ができません。\nインストールされた問題データベースと設定ファイルを「" +
                                                            user + "」にコピーできません  ";
            QCOMPARE(messages.shown().size(), 1);
            QCOMPARE(messages.shown()[0].text, text);
            QCOMPARE(messages.shown()[0].title, QString(" Soranote"));
            QVERIFY(!context.db_connection);
            // Neither failure leaves a database in the user's folder.
            QVERIFY(!QFileInfo::exists(QDir(user).filePath("kesp2010.dat")));
        }
    }

    // The real program in an installed layout (bin/ and share/soranote under one prefix) keeps its
    // data in the user's data folder, and writes nothing under the prefix.
    void the_installed_program_uses_the_users_data_folder() {
        ProgramFolder bank;
        QTemporaryDir root;
        const QDir prefix(root.path());
        QVERIFY(prefix.mkpath("usr/bin") && prefix.mkpath("usr/share/soranote") && prefix.mkpath("home"));
        const QString exe = prefix.filePath("usr/bin/soranote");
        // The real executable, placed under the prefix's bin folder.
        QVERIFY(QFile::copy(SORANOTE_EXE, exe));
        QVERIFY(QFile::copy(bank.database(), prefix.filePath("usr/share/soranote/kesp2010.dat")));
        QVERIFY(QFile::copy(bank.file("soranote.ini"), prefix.filePath("usr/share/soranote/soranote.ini")));
        // Every entry under `usr`, each with its size, sorted. Any file added, removed or resized
        // changes the list.
        const auto listing = [&] {
            QStringList all;
            QDirIterator it(prefix.filePath("usr"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                all << it.next() + " " + QString::number(QFileInfo(it.filePath()).size());
            }
            all.sort();
            return all;
        };
        const QStringList before = listing();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // `HOME` and `XDG_DATA_HOME` point inside the temporary root, so the user's data folder
        // ends up under home/.local/share there.
        env.insert("HOME", prefix.filePath("home"));
        env.insert("XDG_DATA_HOME", prefix.filePath("home/.local/share"));
        program.setProcessEnvironment(env);
        program.start(exe);
        QVERIFY(program.waitForStarted());
        auto stop = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });
        const QString data = prefix.filePath("home/.local/share/Soranote/kesp2010.dat");
        // A first start copies the template and derives the key; a sanitizer build on a busy machine
        // has taken just over ten seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(process_has_open(program.processId(), data), 60000);
        // The settings file copied into the user's folder is readable and writable by its owner
        // only, with no group or other bits.
        const QFileDevice::Permissions settings =
            QFile::permissions(prefix.filePath("home/.local/share/Soranote/soranote.ini"));
        QVERIFY(settings.testFlag(QFile::ReadOwner) && settings.testFlag(QFile::WriteOwner));
        QVERIFY(!(settings & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        // Nothing under the prefix changed.
        QCOMPARE(listing(), before);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
