// 問題検索 from the practice window: typing, the list, a pass of the found questions, by
// keyboard alone; names for screen readers; input that finds nothing without a message.
#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/app/application.h"
#include "gui/practice/practice_window.h"
#include "gui/search/search_window.h"
#include "gui/widgets/value_label.h"
#include "gui/widgets/colour.h"
#include "support/gui_helpers.h"
#include "support/practice_run.h"

using namespace testing_support;
using practice::PracticeWindow;
using search::SearchWindow;

namespace {
// Subject table names used to choose a subject and to check the result rows and session.
const QString law = QStringLiteral("航空法規");
const QString weather = QStringLiteral("航空気象");

// Five questions per subject, with texts changed so that "気圧の谷" is found in 102 and 104 of the law
// subject and in 103 of the weather subject. 105 uses katakana ノ, so the full phrase misses it but
// "気圧" alone finds it.
std::vector<data::BankSubject> bank() {
    auto subjects = sample_bank(5);
    for (data::BankSubject& s : subjects) {
        if (s.table_name == law) {
            s.questions[1].text = "気圧の谷について正しいものはどれか。";  // 102
            // The search tests expect this choice to be found and shown as 気圧の谷, so the brackets
            // must not stop the match.
            s.questions[3].choices[2] = "[気圧]の谷";                     // 104, choice 3
            s.questions[4].text = "気圧ノ谷";                              // 105: katakana ノ, no hit
        }
        if (s.table_name == weather) {
            s.questions[2].text = "前線と気圧の谷";  // 103
        }
    }
    return subjects;
}

// Opens 問題検索 from the menu and runs `act` on it once it is up.
void with_search_window(PracticeRun& run, const std::function<void(SearchWindow*)>& act) {
    // ran is checked right after trigger returns, so the window must come up, run act and close
    // within that one call.
    bool ran = false;
    // Held in a shared_ptr so the lambda's copy sees the handle that is assigned after connect
    // returns; disconnecting on the first call keeps later windows from running act again.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&run.application, &app::Application::search_window_shown, [&, connection](SearchWindow* w) {
        QObject::disconnect(*connection);
        // Deferred by a zero timer so act runs once the window is up and handling events. With w
        // as the context, the call is dropped if the window is destroyed first. The window is
        // rejected afterwards if act left it open.
        QTimer::singleShot(0, w, [&, w] {
            act(w);
            ran = true;
            if (w->isVisible()) {
                w->reject();
            }
        });
    });
    run.main()->menu_search->trigger();
    QVERIFY(ran);
}

QString cell(SearchWindow* w, int row, int column) {
    // Column 0 holds the subject, column 1 the question's example number and column 2 the matched
    // text, as the expectations below read them.
    return w->results->model()->index(row, column).data().toString();
}

// Typed key by key, as an input method hands each character over.
void type(QWidget* w, const QString& text) {
    // Key_unknown with the character as the event text, so the line edit inserts whatever text it
    // is handed; each character gets its own press and release.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The name that accessibility clients read for the object.
QString spoken(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }
}  // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT

private slots:
    void menu_item_stands_beside_the_others() {
        PracticeRun run(bank());
        PracticeWindow* main = run.choose(law);
        QVERIFY(main->menu_search->isVisible());
        QCOMPARE(main->menu_search->text(), QString("問題検索"));
    }

    // Typed, arrowed into the list, Enter: the found questions of the chosen one's subject are
    // practised, the chosen one first, up to the result window.
    void keyboard_alone_finds_and_practises() {
        PracticeRun run(bank());
        // Enter on the weather hit's neighbours is avoided: row 2 is law 104, so the pass keeps to
        // the law subject's two hits.
        PracticeWindow* main = run.choose(law);
        QStringList rows;
        QString shown_hit;
        with_search_window(run, [&](SearchWindow* w) {
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(QApplication::focusWidget(), w->query);
            type(w->query, "気圧の谷");
            // Polled, because the search starts only after a short pause following the last
            // keystroke.
            QTRY_COMPARE(int(w->hits().size()), 3);  // after the short pause
            for (int row = 0; row < 3; ++row) {
                rows << cell(w, row, 0) + " " + cell(w, row, 1);
            }
            QCOMPARE(spoken(w->count), QString("検索結果 3 問"));
            // Down from the phrase field moves focus into the list, on the first row.
            QTest::keyClick(w->query, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), w->results);
            QCOMPARE(w->results->currentIndex().row(), 0);
            QTest::keyClick(w->results, Qt::Key_Down);
            QTest::keyClick(w->results, Qt::Key_Down);
            QCOMPARE(cell(w, 2, 1), QString("104"));
            // Read before Enter closes the window; this role carries where the hit was found, for
            // screen readers.
            shown_hit = w->results->model()->index(2, 2).data(Qt::AccessibleTextRole).toString();
            QCOMPARE(cell(w, 2, 2), QString("気圧の谷"));
            QTest::keyClick(w->results, Qt::Key_Return);
            QVERIFY(!w->isVisible());
        });
        // The weather hit 103 sorts before the law hits 102 and 104.
        QCOMPARE(rows, (QStringList{weather + " 103", law + " 102", law + " 104"}));
        QCOMPARE(shown_hit, QString("選択肢3：「気圧の谷」"));
        QCOMPARE(main->lbl[8]->text(), QString("検索した問題を練習しています"));
        // Two law hits are practised, and the chosen one comes first: 1 of 2.
        QCOMPARE(main->lbl[7]->text(), QString("1/2"));
        ResultSeen seen;
        run.on_result(1, &seen);
        run.on_subject_form(4);
        QList<int> dealt;
        for (int i = 0; i < 2; ++i) {
            // Reads each dealt question's example number before answering it right.
            dealt << run.session.question_rs->value(data::field::example_number).toInt();
            run.answer_right();
        }
        // 104, the chosen hit, comes first, then 102; weather 103 is not dealt because the pass
        // keeps to the chosen hit's subject.
        QCOMPARE(dealt, (QList<int>{104, 102}));
        QVERIFY(!seen.caption.isEmpty());  // the result window came, as after any pass
    }

    void a_double_click_opens_the_question_of_another_subject() {
        PracticeRun run(bank());
        PracticeWindow* main = run.choose(law);
        with_search_window(run, [&](SearchWindow* w) {
            w->query->setText("ｷ圧の谷");  // half-width キ is not き: nothing
            w->search_now();
            QVERIFY(w->hits().empty());
            w->query->setText("前線と");
            w->search_now();
            QCOMPARE(int(w->hits().size()), 1);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // The centre of the hit cell in viewport coordinates, used for both clicks.
            const QRect row = w->results->visualRect(w->results->model()->index(0, 2));
            // As the pointer does it: a click, then the second press that makes the double-click.
            QTest::mouseClick(w->results->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(w->results->viewport(), Qt::LeftButton, {}, row.center());
        });
        // The double-click switches the session from law to weather and opens a one-question pass
        // on 103.
        QCOMPARE(run.session.current_subject, weather);
        QCOMPARE(main->lbl[7]->text(), QString("1/1"));
        QCOMPARE(run.session.question_rs->value(data::field::example_number).toInt(), 103);
    }

    // Covers the empty string, full-width and ASCII blanks, a thousand characters, and characters
    // absent from every question, one of them outside the Basic Multilingual Plane.
    void bad_input_finds_nothing_without_a_message_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << "　 ";
        QTest::newRow("a thousand characters") << QString(1000, QChar(u'谷'));
        QTest::newRow("characters no question holds") << QString::fromUcs4(U"𠀋鬱");
    }
    // Every row must give no hits, an empty model and a disabled practise button. The count shows
    // one of two fixed texts, no message box appears, and the practice progress label is
    // unchanged.
    void bad_input_finds_nothing_without_a_message() {
        QFETCH(QString, query);
        PracticeRun run(bank());
        PracticeWindow* main = run.choose(law);
        const QString progress = main->lbl[7]->text();
        with_search_window(run, [&](SearchWindow* w) {
            w->query->setText(query);
            w->search_now();
            QVERIFY(w->hits().empty());
            QCOMPARE(w->results->model()->rowCount(), 0);
            QVERIFY(!w->cmd[SearchWindow::practise_button]->isEnabled());
            QTest::keyClick(w->query, Qt::Key_Return);  // nothing to practise: the window stays
            QVERIFY(w->isVisible());
            QVERIFY(w->count->text() == "見つかりません" || w->count->text() == "語句を入力してください");
        });
        QVERIFY(run.messages.shown().isEmpty());
        QCOMPARE(main->lbl[7]->text(), progress);
    }

    void every_control_has_a_spoken_name() {
        PracticeRun run(bank());
        run.choose(law);
        with_search_window(run, [&](SearchWindow* w) {
            w->query->setText("気圧");
            w->search_now();
            QCOMPARE(spoken(w->query), QString("検索する語句"));
            QCOMPARE(spoken(w->results), QString("検索結果"));
            // "気圧" alone also matches 105.
            QCOMPARE(spoken(w->count), QString("検索結果 4 問"));  // 気圧ノ谷 too
            // Every visible, enabled, focusable child must have a non-empty spoken name, except
            // header views and the inner widgets of the list and the line edit; on failure the
            // message gives the widget's name and class.
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (c->focusPolicy() != Qt::NoFocus && c->isVisible() && c->isEnabled() &&
                    !c->inherits("QHeaderView") && c->parent() != w->results && c->parent() != w->query) {
                    QVERIFY2(!spoken(c).trimmed().isEmpty(), qPrintable(c->objectName() + " " + c->metaObject()->className()));
                }
            }
            // Tab from the phrase goes to the list, then the buttons.
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->query->setFocus();
            QTest::keyClick(w->query, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->results);
            QTest::keyClick(w->results, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->cmd[SearchWindow::practise_button]);
        });
    }

    // The lit and unlit colours come from the settings, so the check follows whatever is
    // configured. Moving over the close button lights only that button, and moving to a corner of
    // the window turns it off again.
    void buttons_light_under_the_pointer() {
        PracticeRun run(bank());
        run.choose(law);
        with_search_window(run, [&](SearchWindow* w) {
            w->query->setText("気圧");
            w->search_now();
            const QColor on = ui::colour_from_value(run.context.settings().value(data::field::button_on).toLongLong());
            const QColor off = ui::colour_from_value(run.context.settings().value(data::field::button_off).toLongLong());
            move_over(w->cmd[SearchWindow::close_button]);
            QCOMPARE(w->cmd[SearchWindow::close_button]->back_colour(), on);
            QCOMPARE(w->cmd[SearchWindow::practise_button]->back_colour(), off);
            move_over(w, QPoint(2, 2));
            QCOMPARE(w->cmd[SearchWindow::close_button]->back_colour(), off);
        });
    }
};

// A full application object is created, since the practice and search windows are widgets.
QTEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"
