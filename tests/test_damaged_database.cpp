// A subject that cannot be read, a damaged file and the maintenance: a clear message, no
// half-loaded practice window, and never a write to a file SQLite has called damaged.
#include <QApplication>
#include <QDir>
#include <QtTest>

#include "core/app/app_context.h"
#include "gui/app/application.h"
#include "gui/app/start_form.h"
#include "core/app/open_database.h"
#include "core/app/shutdown.h"
#include "core/data/compaction.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/practice/subject_form.h"
#include "support/damage.h"
#include "support/message_recorder.h"
#include "support/program_folder.h"

using namespace testing_support;

namespace {

const QString engineering = data::table::engineering;
const QString meteorology = data::table::meteorology;
const QString communications = data::table::communications;
const QString law = data::table::law;

// Opens the connection and the settings row as start-up does, but without its checks, as if
// the damage had come after start-up.
void open_unchecked(app::AppContext& context) {
    context.db_connection = data::Connection::open(context.data_file_path(), test_password);
    context.settings_rs = data::open_recordset(*context.db_connection, data::table::settings);
}

// The program on a folder opened without start-up's checks, its subject chooser on screen.
struct ChooserOnScreen {
    explicit ChooserOnScreen(const ProgramFolder& folder) : context(folder.path()), application(context) {
        open_unchecked(context);
        form = new practice::SubjectForm(application);
        form->show();  // stores the order option
    }
    MessageRecorder messages;
    app::AppContext context;
    app::Application application;
    practice::SubjectForm* form = nullptr;
};

int subject_index(const QString& table) {
    const auto& tables = data::subject_tables_on_form();
    return int(std::find(tables.begin(), tables.end(), table) - tables.begin());
}

void close_all_windows() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<practice::PracticeWindow*>(w)) {
            main->discard();
        }
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TestDamagedDatabase : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { close_all_windows(); }

    void a_subject_that_cannot_be_read_is_refused_on_the_chooser_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing table") << "drop" << meteorology << "科目の表がありません";
        QTest::newRow("no チェック") << data::field::check << communications << "項目「チェック」がありません";
        QTest::newRow("no 図") << data::field::figure << law << "項目「図」がありません";
        QTest::newRow("no 問題") << data::field::question << engineering << "項目「問題」がありません";
        QTest::newRow("no スキップ") << data::field::skip << law << "項目「スキップ」がありません";
    }
    void a_subject_that_cannot_be_read_is_refused_on_the_chooser() {
        QFETCH(QString, how);
        QFETCH(QString, subject);
        QFETCH(QString, reason);
        ProgramFolder folder;
        if (how == "drop") {
            run_sql_on(folder.database(), "drop table " + data::quoted(subject));
        } else {
            drop_field(folder.database(), subject, how);
        }
        ChooserOnScreen program(folder);
        auto& [messages, context, application, form] = program;
        form->cmd[subject_index(subject)]->click();

        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].text, "「" + subject + "」の問題を開けません。\n" + reason + "  ");
        QCOMPARE(messages.shown()[0].title, QString(" Soranote"));
        QVERIFY(form->isVisible());  // back on the chooser
        QVERIFY(!application.practice_window());
        QVERIFY(!application.session().question_rs);
        QVERIFY(context.db_connection);

        // Another subject still opens and can be practised.
        form->cmd[subject_index(subject == law ? engineering : law)]->click();
        practice::PracticeWindow* main = application.practice_window();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->lbl[7]->text(), QString("1/5"));
    }

    void a_refused_subject_from_the_menu_keeps_the_pass_on_screen() {
        ProgramFolder folder;
        drop_field(folder.database(), meteorology, data::field::check);
        ChooserOnScreen program(folder);
        auto& [messages, context, application, form] = program;
        form->cmd[subject_index(law)]->click();
        practice::PracticeWindow* main = application.practice_window();
        QVERIFY(main);
        connect(&application, &app::Application::subject_form_shown, this, [](practice::SubjectForm* chooser) {
            QTimer::singleShot(0, chooser, [chooser] {
                chooser->cmd[subject_index(meteorology)]->click();
                chooser->close();  // its close box: back to the pass that was on
            });
        });
        main->menu_subject->trigger();
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY(messages.shown()[0].text.startsWith("「航空気象」の問題を開けません。"));
        QCOMPARE(application.session().current_subject, law);
        QVERIFY(application.session().question_rs);
        QCOMPARE(application.session().question_rs->table_name(), law);
        // The law pass goes on: its answers are taken.
        const int right = application.session().question_rs->value(data::field::correct).toInt();
        main->cmd[right]->click();
        QCOMPARE(main->lbl[7]->text(), QString("2/5"));
    }

    void a_damaged_subject_ends_the_program_without_writing() {
        ProgramFolder folder;
        QVERIFY(flip_page(folder.database(), root_page_of(folder.database(), engineering)));
        ChooserOnScreen program(folder);  // the damage is not known yet
        auto& [messages, context, application, form] = program;
        const QString before = folder.fingerprint();
        form->cmd[subject_index(engineering)]->click();

        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].text,
                 QString("問題データベースが壊れているため、「航空工学」を開けません。\n"
                         "問題データベースには何も書き込まずに終了します  "));
        QVERIFY(context.database_damaged);
        QVERIFY(!context.db_connection);
        QVERIFY(!application.practice_window());
        // Even a maintenance asked for does not touch the file.
        context.maintenance_due = true;
        app::run_shutdown(context);
        QCOMPARE(folder.fingerprint(), before);
    }

    void start_up_refuses_a_damaged_file_untouched() {
        ProgramFolder folder(sample_bank(40));
        QVERIFY(flip_page(folder.database(), QFileInfo(folder.database()).size() / page_size_of(folder.database())));
        // The database's bytes: the folder also holds the single-copy lock while the program runs.
        const QByteArray before = file_bytes(folder.database());
        MessageRecorder messages;
        app::AppContext context(folder.path());
        app::Application application(context);
        QVERIFY(!application.start());
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].text,
                 QString("問題データベースが壊れているため起動できません。\nファイルには何も書き込んでいません  "));
        QVERIFY(!application.splash());
        QCOMPARE(file_bytes(folder.database()), before);
    }

    // The check of every page runs while the splash stands, but nothing waits for it to write:
    // neither the later tables an older file is given at start-up, nor the removal of a
    // maintenance's working copies. A damage the check alone finds leaves the folder as it was,
    // whether the splash's time was up before the verdict or not.
    void start_up_writes_nothing_before_the_checks_verdict_data() {
        QTest::addColumn<bool>("older_file");
        QTest::addColumn<bool>("splash_time_up");
        QTest::newRow("current layout") << false << false;
        QTest::newRow("a file from before the mock paper, which start-up gives its tables") << true << false;
        QTest::newRow("the same, the splash's time up first") << true << true;
    }
    void start_up_writes_nothing_before_the_checks_verdict() {
        QFETCH(bool, older_file);
        QFETCH(bool, splash_time_up);
        ProgramFolder folder(sample_bank(40));
        if (older_file) {
            run_sql_on(folder.database(), "drop table 模擬試験設定; drop table 模擬試験結果");
        }
        QVERIFY(flip_page(folder.database(), QFileInfo(folder.database()).size() / page_size_of(folder.database())));
        QFile leftover(folder.file(data::compacted_copy_name));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("left by a maintenance cut short");
        leftover.close();
        // The database's bytes and the working copy's: the folder also holds the single-copy lock.
        const QByteArray before = file_bytes(folder.database());
        MessageRecorder messages;
        app::AppContext context(folder.path());
        app::Application application(context);
        QObject::connect(&application, &app::Application::subject_form_shown, [] { QFAIL("the chooser was shown"); });
        bool time_up = false;
        if (splash_time_up) {
            // The splash's two seconds are cut to nothing once it stands, long before the verdict
            // (the check's own connection alone derives the key for some tens of milliseconds).
            QTimer::singleShot(0, [&application, &time_up] {
                if (app::StartForm* splash = application.splash()) {
                    QObject::connect(&splash->timer, &QTimer::timeout, [&time_up] { time_up = true; });
                    splash->timer.start(0);
                }
            });
        }
        QVERIFY(!application.start());
        QCOMPARE(time_up, splash_time_up);
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].text,
                 QString("問題データベースが壊れているため起動できません。\nファイルには何も書き込んでいません  "));
        QVERIFY(!application.splash());
        QVERIFY(!context.db_connection);
        QCOMPARE(file_bytes(folder.database()), before);
        QCOMPARE(file_bytes(folder.file(data::compacted_copy_name)), QByteArray("left by a maintenance cut short"));
    }

    void the_shutdown_keeps_a_damaged_file_as_it_is() {
        // Damage that start-up did not see (it came later): the maintenance finds it before
        // renumbering or compacting anything.
        ProgramFolder folder(sample_bank(40));
        QVERIFY(flip_page(folder.database(), root_page_of(folder.database(), meteorology)));
        const QString before = folder.fingerprint();
        app::AppContext context(folder.path());
        open_unchecked(context);
        context.maintenance_due = true;
        app::run_shutdown(context);
        QVERIFY(context.database_damaged);
        QCOMPARE(folder.fingerprint(), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);  // no working copies left
    }

    void compaction_keeps_a_damaged_file_as_it_is() {
        // The chooser's quit closes the database before the shutdown: only the compaction runs.
        ProgramFolder folder(sample_bank(40));
        QVERIFY(flip_page(folder.database(), root_page_of(folder.database(), law)));
        const QString before = folder.fingerprint();
        QVERIFY(!data::compact_database(folder.path(), "kesp2010.dat", test_password));
        QCOMPARE(folder.fingerprint(), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    }
};

QTEST_MAIN(TestDamagedDatabase)
#include "test_damaged_database.moc"
