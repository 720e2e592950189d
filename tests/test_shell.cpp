// The version window and the notification-area icon of the minimised practice window.
#include <QLabel>
#include <QtTest>

#include "gui/practice/practice_window.h"
#include "gui/shell/task_icon.h"
#include "gui/shell/version_window.h"
#include "support/practice_run.h"

using namespace testing_support;
using practice::PracticeWindow;

class TestShell : public QObject {
    Q_OBJECT

    void minimise(PracticeWindow* w) { w->setWindowState(w->windowState() | Qt::WindowMinimized); }

private slots:
    // Label 0 holds the version text; label 1 is the other label of the window.
    void version_window_closes_on_any_click_and_holds_the_clock_data() {
        QTest::addColumn<int>("label");
        QTest::newRow("on the version text") << 0;
        QTest::newRow("anywhere else") << 1;
    }
    void version_window_closes_on_any_click_and_holds_the_clock() {
        QFETCH(int, label);
        PracticeRun run;
        PracticeWindow* w = run.choose("航空法規");
        bool clock_ran_while_open = true;
        QString text;
        QString tip;
        QPointer<shell::VersionWindow> seen;
        // The menu returns only once the window has closed, so the window is driven from a
        // zero-delay timer queued when it is shown.
        connect(&run.application, &app::Application::version_window_shown, this, [&](shell::VersionWindow* v) {
            seen = v;
            // `v` is the context object, so the timer is dropped if the window is deleted first.
            QTimer::singleShot(0, v, [&, v] {
                clock_ran_while_open = w->timer[0].isActive();
                text = v->lbl[0]->text();
                tip = v->lbl[1]->toolTip();
                QCOMPARE(v->size(), QSize(540, 200));
                QCOMPARE(v->cursor().shape(), Qt::PointingHandCursor);
                // (5, 5) lies inside the label, so the click reaches that label rather than the
                // window.
                QTest::mouseClick(v->lbl[label], Qt::LeftButton, {}, QPoint(5, 5));
            });
        });
        w->menu_version->trigger();
        // The `QPointer` became null, so the window was deleted, not just hidden.
        QVERIFY(seen.isNull());  // closed and discarded
        QVERIFY(!clock_ran_while_open);
        QVERIFY(w->timer[0].isActive());
        // The version the package and the catalogue carry, which is 1.8.
        QCOMPARE(text, QString("Version " SORANOTE_PROJECT_VERSION));
        QCOMPARE(text, QString("Version 1.8"));
        QCOMPARE(tip, QString(" クリックで閉じます "));
    }

    void minimising_swaps_the_window_for_an_icon_and_back() {
        PracticeRun run;
        // Replacing `tray_available` makes the test independent of the desktop's notification
        // area.
        run.application.tray_available = [] { return true; };
        PracticeWindow* w = run.choose("航空法規");
        QVERIFY(!run.application.task_icon());
        minimise(w);
        QVERIFY(!w->isVisible());
        shell::TaskIcon* icon = run.application.task_icon();
        QVERIFY(icon);
        QVERIFY(icon->icon.isVisible());
        QCOMPARE(icon->icon.toolTip(), QString("Soranote"));
        QVERIFY(w->timer[0].isActive());  // the clock runs on while minimised

        // These reasons do not restore the window.
        for (auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
            emit icon->icon.activated(reason);
            QVERIFY(!w->isVisible());
        }
        // Shortened to 20 ms so the clean-up after a restore finishes within the wait below.
        // `timer[1]` is active after the restore and stops once the icon is gone.
        w->timer[1].setInterval(20);
        // A single click restores the window.
        emit icon->icon.activated(QSystemTrayIcon::Trigger);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
        QVERIFY(run.application.task_icon());  // still there until the clean-up
        QVERIFY(w->timer[1].isActive());
        QTRY_VERIFY(!run.application.task_icon());
        QVERIFY(!w->timer[1].isActive());
    }

    void the_right_button_restores_too_and_a_quick_second_minimise_keeps_the_icon() {
        PracticeRun run;
        run.application.tray_available = [] { return true; };
        PracticeWindow* w = run.choose("航空法規");
        minimise(w);
        // A right click restores the window as well.
        emit run.application.task_icon()->icon.activated(QSystemTrayIcon::Context);
        QVERIFY(w->isVisible());
        // Minimising again before `timer[1]` fires stops that timer, so the icon is not removed.
        minimise(w);  // before the clean-up of the restore has run
        QVERIFY(!w->isVisible());
        QVERIFY(!w->timer[1].isActive());
        // The wait passes the time a clean-up would take, yet the icon remains visible.
        QTest::qWait(50);
        QVERIFY(run.application.task_icon());
        QVERIFY(run.application.task_icon()->icon.isVisible());
    }

    void quitting_while_minimised_leaves_no_icon() {
        PracticeRun run;
        run.application.tray_available = [] { return true; };
        PracticeWindow* w = run.choose("航空法規");
        minimise(w);
        QPointer<shell::TaskIcon> icon = run.application.task_icon();
        QVERIFY(icon);
        // Closing the minimised window deletes the icon, as the null `QPointer` shows.
        w->close();
        QVERIFY(icon.isNull());
    }

    void without_a_notification_area_the_window_stays_reachable() {
        PracticeRun run;
        // With no notification area, the window stays minimised but visible and no icon is made.
        run.application.tray_available = [] { return false; };
        PracticeWindow* w = run.choose("航空法規");
        minimise(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        QVERIFY(!run.application.task_icon());
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
