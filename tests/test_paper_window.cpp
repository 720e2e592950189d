// The mock paper driven through its real window from the practice window's menu, by mouse and by
// keyboard, on a test folder with its time of day and chance set by the test.
#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <set>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/exam/paper_results.h"
#include "core/exam/paper_settings.h"
#include "gui/exam/paper_settings_dialog.h"
#include "gui/exam/paper_window.h"
#include "gui/question/figure_window.h"
#include "core/study/bookmarks.h"
#include "core/study/study_record.h"
#include "core/common/markup.h"
#include "core/practice/explanation.h"
#include "gui/question/explanation_window.h"
#include "support/gui_helpers.h"
#include "support/practice_run.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/rich_text_box.h"

using exam::PaperWindow;
using testing_support::PracticeRun;
using testing_support::test_password;

namespace {
// Subject names double as the bank's table names. The tests rely on law defaulting to a
// 20-question, 40-minute paper, and on navigation defaulting to 25 questions in two hours with a
// pass mark of 70.
const QString law = QStringLiteral("航空法規");
const QString navigation = QStringLiteral("空中航法");

using Page = PaperWindow::Page;

// Opens the paper from the practice window's menu and runs `script` inside it; returns once the
// window is gone. A script that stops early (a failed check) still gets the window closed.
void sit(PracticeRun& run, const std::function<void(PaperWindow*)>& script) {
    // trigger() on the exam menu returns only after the paper window has gone. The script
    // therefore cannot follow it; instead it is queued with a zero-time timer from the
    // window-shown signal, so it runs inside the window's own event loop. The window is the
    // timer's context, so the call is dropped if the window goes first.
    bool ran = false;
    auto connection = QObject::connect(&run.application, &app::Application::paper_window_shown, [&](PaperWindow* w) {
        QTimer::singleShot(0, w, [&, w] {
            script(w);
            ran = true;
            // Scripts that close the window themselves, such as the 中止 ones, must not have it
            // closed a second time.
            if (w->isVisible()) {
                w->done(0);
            }
        });
    });
    run.main()->menu_exam->trigger();
    // The lambda holds references to this call's locals. Disconnecting before returning keeps a
    // later paper window from calling into a finished frame.
    QObject::disconnect(connection);
    // ran stays false only when the script never started, for example when no window was shown.
    QVERIFY(ran);
}

// The row (the key to press) that holds the right answer of the question on screen.
int right_row(PaperWindow* w) {
    // rows maps each choice index to the row it stands in on this paper after shuffling, and
    // correct is a choice index. The result is therefore the digit key of the right answer.
    const exam::PaperQuestion& q = w->paper()->question(w->current());
    return q.rows[size_t(q.correct)];
}

// Any other row will do: row 1, unless that is the right one, then row 2.
int wrong_row(PaperWindow* w) { return right_row(w) == 1 ? 2 : 1; }

// Rows run from 1 to 5, so '0' + row is that row's digit key.
void press_key(QWidget* w, int row) { QTest::keyClick(w, char('0' + row)); }

// A separate connection to the file shows only what the window has written to disk, not anything
// it still holds in memory.
std::vector<exam::PaperRecord> history_in_file(const PracticeRun& run, const QString& subject) {
    auto c = data::Connection::open(run.folder.database(), test_password);
    return exam::paper_history(*c, subject);
}

// Every other subject keeps the five sample questions. Only the named one is rebuilt, with count
// questions numbered from 1.
std::vector<data::BankSubject> bank_with(const QString& subject, int count, bool figure_on_first = false) {
    std::vector<data::BankSubject> bank = testing_support::sample_bank(5);
    for (data::BankSubject& s : bank) {
        if (s.table_name == subject) {
            s.questions.clear();
            for (int n = 1; n <= count; ++n) {
                s.questions.push_back(testing_support::sample_question(n, 1 + n % 5));
            }
            // The count check keeps an empty subject from indexing a first question that is not
            // there.
            if (figure_on_first && count > 0) {
                s.questions[0].figure = testing_support::picture_bytes("PNG", QSize(40, 30), Qt::blue);
            }
        }
    }
    return bank;
}

// Hidden actions are left out, so the list matches what the menu bar shows.
QStringList menu_captions(QMainWindow* w) {
    QStringList out;
    for (QAction* a : w->menuBar()->actions()) {
        if (a->isVisible()) {
            out << a->text();
        }
    }
    return out;
}
}  // namespace

// Each test builds its own PracticeRun and test folder, chooses a subject and drives one paper
// through sit(). Checks on the file follow once the window has closed.
class TestPaperWindow : public QObject {
    Q_OBJECT

private slots:
    void menu_item_stands_beside_the_others() {
        PracticeRun run;
        practice::PracticeWindow* main = run.choose(law);
        // The list is compared exactly, so the exam item must stand third, between subject choice
        // and settings.
        QCOMPARE(menu_captions(main), (QStringList{"印刷", "科目選択", "模擬試験", "設定", "バージョン情報", "学習記録", "復習", "問題検索"}));
    }

    void start_screen_tells_the_paper() {
        // Thirty questions are more than the 25 the paper takes, so no short-bank note is shown
        // and start is enabled.
        PracticeRun run(bank_with(navigation, 30));
        run.choose(navigation);
        sit(run, [&](PaperWindow* w) {
            QCOMPARE(w->page(), Page::start);
            QVERIFY(w->start_info->text().contains("問題数 25問"));
            QVERIFY(w->start_info->text().contains("2時間"));
            QVERIFY(w->start_info->text().contains("合格点 70点"));
            QVERIFY(!w->start_note->isVisible());
            QVERIFY(w->cmd[PaperWindow::start]->isEnabled());
        });
    }

    void smaller_bank_is_used_whole_and_said_so() {
        // The default bank holds five questions against a 20-question setting, so all five go on
        // the paper. Five distinct positions show that none was dealt twice.
        PracticeRun run;  // five questions a subject
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QCOMPARE(w->start_note->text(), QString("この科目の問題は 5問しかないため、5問すべてを出題します"));
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            QCOMPARE(w->page(), Page::paper);
            QCOMPARE(w->paper()->size(), 5);
            std::set<int> positions;
            for (int i = 0; i < 5; ++i) {
                positions.insert(w->paper()->question(i).position);
            }
            QCOMPARE(int(positions.size()), 5);
        });
    }

    void empty_subject_refuses_with_a_reason() {
        // With no questions the start button is disabled. The click is sent anyway to show that it
        // changes nothing: there is no paper and nothing in the history.
        PracticeRun run(bank_with(law, 0));
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QCOMPARE(w->start_note->text(), QString("この科目には問題がないため、模擬試験を始められません"));
            QVERIFY(!w->cmd[PaperWindow::start]->isEnabled());
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            QCOMPARE(w->page(), Page::start);
            QVERIFY(w->paper() == nullptr);
        });
        QVERIFY(history_in_file(run, law).empty());
    }

    void keyboard_paper_all_right_passes_and_is_kept() {
        PracticeRun run(bank_with(law, 30));
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            // Space on the focused start button presses it.
            QTest::keyClick(w->cmd[PaperWindow::start], Qt::Key_Space);
            QCOMPARE(w->paper()->size(), 20);
            // The keys go where the keyboard is once the paper starts: the question list.
            for (int i = 0; i < 20; ++i) {
                QCOMPARE(w->current(), i);
                press_key(w->question_list, right_row(w));
                // PageDown after the twentieth question stays on index 19, which the PageUp that
                // follows proves by landing on 18.
                QTest::keyClick(w->question_list, Qt::Key_PageDown);
            }
            QTest::keyClick(w->question_list, Qt::Key_PageUp);
            QCOMPARE(w->current(), 18);
            // This returns to the last question, which is already answered, so nothing is left
            // open.
            QTest::keyClick(w->question_list, Qt::Key_PageDown);
            QCOMPARE(w->paper()->unanswered(), 0);
            // The queued answer is taken by the next message box instead of showing it, and
            // shown() keeps that box's text for the check below.
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::keyClick(w->cmd[PaperWindow::hand_in], Qt::Key_Space);
            QCOMPARE(run.messages.shown().last().text, QString("すべての問題に解答しました。\n提出して試験を終わりますか？  "));
            QCOMPARE(w->page(), Page::result);
            QCOMPARE(w->score_label->text(), QString("100点"));
            QCOMPARE(w->verdict_label->text(), QString("合格"));
            QCOMPARE(w->review_list->topLevelItemCount(), 20);
            QCOMPARE(w->result_history->topLevelItemCount(), 1);
        });
        // Read back from the file after the window has closed, which shows the paper was committed
        // when handed in.
        const auto kept = history_in_file(run, law);
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(kept[0].score, 100);
        QVERIFY(kept[0].passed);
        QCOMPARE(kept[0].question_count, 20);
        QCOMPARE(kept[0].correct_count, 20);
        QCOMPARE(kept[0].subject, law);
        // Every answer reached the study record as right, each question once.
        const auto rows = run.study_rows(law);
        QCOMPARE(rows.size(), 20);
        QSet<QString> questions;
        // Each row holds a question number, an outcome and a number of seconds. The numbers are
        // gathered in a set, so a question logged twice would bring the count below 20.
        for (const auto& [number, outcome, seconds] : rows) {
            QCOMPARE(outcome, int(study::Outcome::right));
            questions << number;
        }
        QCOMPARE(questions.size(), 20);
    }

    void hand_in_confirmation_counts_the_unanswered() {
        PracticeRun run;
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            // Two right by mouse, the rest left open.
            for (int i = 0; i < 2; ++i) {
                // Answer buttons 1 to 5 carry their row digit as caption, so the right answer is
                // clicked by finding the button captioned with its row.
                const int row = right_row(w);
                for (int k = 1; k <= 5; ++k) {
                    if (w->cmd[k]->text() == QString::number(row)) {
                        QTest::mouseClick(w->cmd[k], Qt::LeftButton);
                    }
                }
                QTest::mouseClick(w->cmd[PaperWindow::next], Qt::LeftButton);
            }
            // Two right out of five leaves three open and gives 40 points, each question being
            // worth 20.
            QCOMPARE(w->paper()->unanswered(), 3);
            // A no answer to the hand-in question must leave the paper open and not handed in. The
            // second try, answered yes, ends it.
            run.messages.queue(ui::MessageAnswer::no);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            QVERIFY(run.messages.shown().last().text.contains("未解答の問題は 3問です。"));
            QCOMPARE(w->page(), Page::paper);  // "no" goes back to the paper
            QVERIFY(!w->paper()->handed_in());
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            QCOMPARE(w->page(), Page::result);
            QCOMPARE(w->score_label->text(), QString("40点"));
            QCOMPARE(w->verdict_label->text(), QString("不合格"));
        });
        const auto kept = history_in_file(run, law);
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(kept[0].score, 40);
        QVERIFY(!kept[0].passed);
    }

    void answers_change_and_show_no_verdict() {
        PracticeRun run;
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            // button_on is the settings' colour for a chosen button, stored as an integer value.
            const QColor chosen = ui::colour_from_value(
                run.context.settings().value(data::field::button_on).toLongLong());
            const exam::PaperQuestion& q = w->paper()->question(0);
            const int right_choice = q.correct;
            // Digit keys sent to the window itself reach the paper, just as they do when sent to
            // the list.
            press_key(w, wrong_row(w));
            const int given = q.given;
            // given is a choice index, with 0 meaning no answer.
            QVERIFY(given != 0 && given != right_choice);
            // Only the chosen row is marked: the right one looks like every other row.
            for (int k = 1; k <= 5; ++k) {
                // Every other row, the right one included, stays white. Every answer button stays
                // enabled, so the answer can still be changed.
                QCOMPARE(w->choice[k]->palette().color(QPalette::Window), k == given ? chosen : QColor(Qt::white));
                QVERIFY(w->cmd[k]->isEnabled());
            }
            press_key(w, right_row(w));  // changed
            QCOMPARE(w->paper()->question(0).given, right_choice);
            // The list marks the question as answered but never shows a right-or-wrong sign during
            // the paper.
            QVERIFY(w->question_list->item(0)->text().contains("解答済"));
            QVERIFY(!w->question_list->item(0)->text().contains("○"));
            // The flag, by keyboard on the check box.
            w->review_flag->setFocus();
            QTest::keyClick(w->review_flag, Qt::Key_Space);
            QVERIFY(w->paper()->question(0).flagged);
            QVERIFY(w->question_list->item(0)->text().contains("見直し"));
            // Jump through the list and back: answer and flag are kept.
            w->question_list->setCurrentRow(3);
            QCOMPARE(w->current(), 3);
            QVERIFY(!w->review_flag->isChecked());
            w->question_list->setCurrentRow(0);
            QVERIFY(w->review_flag->isChecked());
            QCOMPARE(w->paper()->question(0).given, right_choice);
            // The answer keys reach the paper while the list has the keyboard too.
            w->question_list->setFocus();
            press_key(w->question_list, wrong_row(w));
            QVERIFY(w->paper()->question(0).given != right_choice);
            // The digit changed the answer without moving the list off the first question.
            QCOMPARE(w->current(), 0);
        });
        QVERIFY(history_in_file(run, law).empty());  // never handed in
    }

    void countdown_end_hands_the_paper_in() {
        PracticeRun run;
        // One clock runs the countdown and dates the paper and the study record.
        const QDateTime sat_at(QDate(2026, 3, 10), QTime(9, 30));
        // run.now holds the time of day and context.now joins it to a fixed date. Moving it a
        // second at a time therefore drives both the countdown and the dates that get saved.
        run.now = sat_at.time();
        run.context.now = [&run, day = sat_at.date()] { return QDateTime(day, run.now); };
        {
            // The settings are given in the order count, minutes, pass mark: a three-question,
            // one-minute paper.
            exam::save_paper_settings(*run.context.db_connection, law, {3, 1, 70});
        }
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QVERIFY(w->start_info->text().contains("問題数 3問"));
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            QCOMPARE(w->countdown_label->text(), QString("残り 00:01:00"));
            // Only the first question is answered; the other two are never shown.
            press_key(w, right_row(w));
            for (int s = 1; s < 60; ++s) {
                run.now = run.now.addSecs(1);
                // QTRY waits for the window's timer to notice each second, so the countdown sees
                // every second from 1 to 59.
                QTRY_COMPARE(w->countdown().used(), qint64(s));
            }
            QCOMPARE(w->countdown_label->text(), QString("残り 00:00:01"));
            QCOMPARE(w->page(), Page::paper);
            // The sixtieth second ends the time, and the paper is handed in without any question
            // being asked.
            run.now = run.now.addSecs(1);
            QTRY_COMPARE(w->page(), Page::result);
            QVERIFY(w->timed_out());
            QVERIFY(w->detail_label->text().contains("時間切れ"));
            QVERIFY(w->detail_label->text().contains("00:01:00"));
            // One right out of three is 33.3, shown as 33 points.
            QCOMPARE(w->score_label->text(), QString("33点"));
            // Keys change nothing after the end.
            press_key(w, 1);
            QCOMPARE(w->paper()->unanswered(), 2);
        });
        const auto kept = history_in_file(run, law);
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(kept[0].seconds_used, 60);
        QCOMPARE(kept[0].score, 33);
        QCOMPARE(kept[0].taken_at, sat_at.addSecs(60));  // handed in when the time ran out
        // In the study record: the first question, answered right, stood on screen for the whole
        // minute; the two never reached count as skipped, with no time.
        const auto rows = run.study_rows(law);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(std::get<1>(rows[0]), int(study::Outcome::right));
        QCOMPARE(std::get<2>(rows[0]), 60);
        for (int i : {1, 2}) {
            QCOMPARE(std::get<1>(rows[i]), int(study::Outcome::skipped));
            QCOMPARE(std::get<2>(rows[i]), 0);
        }
    }

    // The time runs out while 提出 or 中止 is being asked: the paper ends once, as the answer says
    // (中止 drops it, as promised); the answer never saves it a second time.
    void time_running_out_under_a_question_data() {
        QTest::addColumn<bool>("by_hand_in");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("window_stays");
        QTest::newRow("提出 はい") << true << true << 1 << true;
        QTest::newRow("提出 いいえ") << true << false << 1 << true;
        QTest::newRow("中止 はい") << false << true << 0 << false;
        QTest::newRow("中止 いいえ") << false << false << 1 << true;
    }
    // Each row picks hand-in or 中止 and the answer given. It also sets how many papers should be
    // saved and whether the window should be left open on its result.
    void time_running_out_under_a_question() {
        QFETCH(bool, by_hand_in);
        QFETCH(bool, yes);
        QFETCH(int, kept);
        QFETCH(bool, window_stays);
        PracticeRun run;
        exam::save_paper_settings(*run.context.db_connection, law, {3, 1, 70});
        run.choose(law);
        bool stayed = false;
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            press_key(w, right_row(w));
            QStringList asked;
            // While the question is open, the whole minute runs out behind it.
            ui::set_message_hook([&](const ui::Message& m) {
                asked << m.text;
                for (int s = 1; s <= 60; ++s) {
                    run.now = run.now.addSecs(1);
                    QElapsedTimer waited;
                    waited.start();
                    while (w->countdown().used() < s && waited.elapsed() < 5000) {
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    }
                }
                QTest::qWait(300);  // a few more ticks of the clock
                return yes ? ui::MessageAnswer::yes : ui::MessageAnswer::no;
            });
            if (by_hand_in) {
                QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            } else {
                // Escape on the window asks the 中止 question.
                QTest::keyClick(w, Qt::Key_Escape);
            }
            // Anything asked from now on is answered no, never shown.
            ui::set_message_hook([](const ui::Message& m) {
                return m.buttons == ui::MessageButtons::yes_no ? ui::MessageAnswer::no : ui::MessageAnswer::ok;
            });
            // Exactly one question was asked, so the time running out under it raised no second
            // one.
            QCOMPARE(asked.size(), 1);
            QVERIFY(asked[0].contains(by_hand_in ? "提出して試験を終わりますか" : "試験を中止しますか"));
            QTest::qWait(300);
            // The window stays open only where the paper ends on its result. 中止 answered yes
            // closes it.
            stayed = w->isVisible();
            if (stayed) {
                QCOMPARE(w->page(), Page::result);
                QVERIFY(w->timed_out());
            }
        });
        QCOMPARE(stayed, window_stays);
        const auto papers = history_in_file(run, law);
        QCOMPARE(int(papers.size()), kept);
        // Each saved paper logs one study row per question, three here, and none when it was
        // dropped.
        QCOMPARE(int(run.study_rows(law).size()), 3 * kept);
        if (kept) {
            // seconds_used stops at the minute, even though the hook ran the clock past it.
            QCOMPARE(papers[0].seconds_used, 60);
        }
    }

    void flagged_questions_become_bookmarks_from_the_review() {
        PracticeRun run;
        run.choose(law);
        // The ids of the questions flagged on the paper, later compared with the bookmarks in the
        // file.
        QSet<qint64> flagged;
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            // Questions 1 and 3 are flagged by moving the list to each and pressing Space on the
            // flag box.
            for (int i : {0, 2}) {
                w->question_list->setCurrentRow(i);
                w->review_flag->setFocus();
                QTest::keyClick(w->review_flag, Qt::Key_Space);
                flagged.insert(w->paper()->question(i).question_id);
            }
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            QCOMPARE(w->page(), Page::result);
            ui::ColourButton* button = w->cmd[PaperWindow::flagged_to_bookmarks];
            QVERIFY(button->isVisible());
            QVERIFY(button->isEnabled());
            QCOMPARE(button->accessibleName(), QString("見直しの問題を★に追加"));
            // The description counts the flagged questions, and no bookmark exists until the
            // button is pressed.
            QVERIFY(button->accessibleDescription().contains("2 問"));
            QVERIFY(study::bookmarked_questions(*run.context.db_connection, law).isEmpty());
            // By keyboard: the button takes the focus and Enter presses it.
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
            // After one press every flagged question is a bookmark, so the button turns itself
            // off.
            QVERIFY(!button->isEnabled());  // nothing more to add
        });
        QCOMPARE(flagged.size(), 2);
        // A fresh connection shows that the bookmarks reached the file.
        auto c = data::Connection::open(run.folder.database(), test_password);
        QCOMPARE(study::bookmarked_questions(*c, law), flagged);
    }

    void a_paper_without_flags_has_nothing_to_bookmark() {
        PracticeRun run;
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            QCOMPARE(w->page(), Page::result);
            // With no flagged questions the bookmark button is disabled on the result page.
            QVERIFY(!w->cmd[PaperWindow::flagged_to_bookmarks]->isEnabled());
        });
    }

    void review_shows_given_and_right_answer_with_figure() {
        // A one-question law bank whose question carries a small figure.
        PracticeRun run(bank_with(law, 1, true));
        run.choose(law);
        app::Application& application = run.application;
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            QTRY_VERIFY(application.figure_window() != nullptr);  // the figure shows during the paper too
            press_key(w, wrong_row(w));
            const exam::PaperQuestion q = w->paper()->question(0);
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            // Handing in closes the figure window.
            QVERIFY(application.figure_window() == nullptr);
            QTreeWidgetItem* item = w->review_list->topLevelItem(0);
            // Columns 1 to 3 give the row of the given answer, the row of the right one and the
            // mark for a wrong answer, all in this paper's row numbers.
            QCOMPARE(item->text(1), QString::number(q.rows[size_t(q.given)]));
            QCOMPARE(item->text(2), QString::number(q.rows[size_t(q.correct)]));
            QCOMPARE(item->text(3), QString("×"));
            // Enter on the list opens the question in review.
            w->review_list->setCurrentItem(item);
            // Return is sent to the viewport, where the list's key handling receives it, to open
            // the question in review.
            QTest::keyClick(w->review_list->viewport(), Qt::Key_Return);
            QTRY_COMPARE(w->page(), Page::paper);
            QVERIFY(w->reviewing());
            QTRY_VERIFY(application.figure_window() != nullptr);
            QVERIFY(application.figure_window()->figure_shown());
            QVERIFY(w->review_info->text().contains(QString("正解 %1").arg(q.rows[size_t(q.correct)])));
            // In review the right choice is shaded one colour and the given wrong choice another.
            // The answer buttons are disabled, so the answer cannot change.
            QCOMPARE(w->choice[q.correct]->palette().color(QPalette::Window), QColor(192, 255, 192));
            QCOMPARE(w->choice[q.given]->palette().color(QPalette::Window), QColor(255, 192, 192));
            QVERIFY(!w->cmd[1]->isEnabled());
            // Escape goes back to the result, and the figure goes.
            QTest::keyClick(w, Qt::Key_Escape);
            QCOMPARE(w->page(), Page::result);
            QVERIFY(application.figure_window() == nullptr);
        });
    }

    // Nothing of an explanation is on screen while the paper is sat; in review each question
    // shows its own under the given and the right answer, in the question's mark-up.
    // In review, the explanation's heading names the wrong choice this trainee picks most often,
    // by its row on this paper; nothing where the question was never answered wrong.
    void the_review_names_the_wrong_choice_picked_most_often() {
        // Of three questions only the first is answered wrong, so only its heading names a wrong
        // choice. Its count of 1 comes from this paper alone, since the run starts with no
        // history.
        PracticeRun run(bank_with(law, 3));
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            w->show_question(0);
            // Kept in a local so the expected heading can name the same row after hand-in.
            const int wrong_row = right_row(w) == 1 ? 2 : 1;
            press_key(w, wrong_row);
            for (int i = 1; i < 3; ++i) {
                w->show_question(i);
                press_key(w, right_row(w));
            }
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            // The heading's text is also its accessible name, so both are checked against the same
            // string.
            const QStringList expected{QString("解説　（これまでに多い誤答：%1、1回）").arg(wrong_row), "解説", "解説"};
            for (int i = 0; i < 3; ++i) {
                w->review_list->setCurrentItem(w->review_list->topLevelItem(i));
                QTest::keyClick(w->review_list->viewport(), Qt::Key_Return);
                QTRY_COMPARE(w->page(), Page::paper);
                QCOMPARE(w->explanation_heading->text(), expected[i]);
                QCOMPARE(w->explanation_heading->accessibleName(), expected[i]);
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
    }

    void explanations_only_in_review() {
        // Question 1 has bracket mark-up and a source, question 2 a plain explanation and question
        // 3 none, so review shows each kind.
        auto bank = bank_with(law, 3);
        for (data::BankSubject& s : bank) {
            if (s.table_name == law) {
                s.questions[0].explanation = "一問目は[理由]による";
                s.questions[0].source = "航空法第1条";
                s.questions[1].explanation = "二問目の解説";
            }
        }
        PracticeRun run(bank);
        run.choose(law);
        run.answer_right();  // the practice window's 解説 is up with question 1's explanation
        // Opening the paper must hide the practice window's explanation window.
        QVERIFY(run.main()->explanation_window->isVisible());
        // Every text the window shows, visible widgets only.
        auto on_screen = [](PaperWindow* w) {
            QStringList texts;
            for (QLabel* l : w->findChildren<QLabel*>()) {
                texts << (l->isVisible() ? l->text() : QString());
            }
            for (QTextEdit* t : w->findChildren<QTextEdit*>()) {
                texts << (t->isVisible() ? t->toPlainText() : QString());
            }
            return texts.join("|");
        };
        sit(run, [&](PaperWindow* w) {
            QVERIFY(!run.main()->explanation_window->isVisible());
            // The height on the start page, which the window must keep for the whole paper.
            const int plain_height = w->height();
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            for (int i = 0; i < 3; ++i) {
                w->show_question(i);
                press_key(w, right_row(w));
                const QString shown = on_screen(w);
                // Neither explanation text, nor the source, nor the note for a missing explanation
                // may show while the paper is sat.
                for (const QString& hidden : QStringList{"理由", "二問目の解説", "航空法第1条", "解説がありません"}) {
                    QVERIFY2(!shown.contains(hidden), qPrintable(shown));
                }
                QVERIFY(!w->explanation_box->isVisible());
                QCOMPARE(w->height(), plain_height);
            }
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            for (int i = 0; i < 3; ++i) {
                w->review_list->setCurrentItem(w->review_list->topLevelItem(i));
                QTest::keyClick(w->review_list->viewport(), Qt::Key_Return);
                QTRY_COMPARE(w->page(), Page::paper);
                const exam::PaperQuestion& q = w->paper()->question(i);
                // In review the explanation box and the answer info appear, and the window grows
                // to hold them.
                QVERIFY(w->explanation_box->isVisible() && w->review_info->isVisible());
                QVERIFY(w->height() > plain_height);
                // Under the answers, not over them.
                QVERIFY(w->explanation_box->y() > w->review_info->geometry().bottom());
                // Question 3 has no explanation, so it shows the standard note instead of rendered
                // mark-up.
                const QString expected = q.explanation.isEmpty() ? practice::no_explanation_note
                                                                 : practice::render_markup(q.explanation).text;
                QCOMPARE(w->explanation_box->toPlainText(), expected);
                // The source label reads 根拠: followed by the source, or is empty when there is
                // none.
                QCOMPARE(w->source_label->text(), q.source.isEmpty() ? QString() : "根拠: " + q.source);
                if (q.explanation.contains('[')) {
                    // QTextCursor reports the format of the character before its position, so
                    // position 5 reads the fifth character of the rendered text.
                    QTextCursor c(w->explanation_box->document());
                    c.setPosition(5);  // inside 理由
                    QVERIFY(c.charFormat().fontUnderline());
                }
                QTest::keyClick(w, Qt::Key_Escape);
                QCOMPARE(w->page(), Page::result);
                // Leaving review shrinks the window back to its start-page height.
                QCOMPARE(w->height(), plain_height);
            }
        });
    }

    void settings_dialog_from_the_start_screen() {
        PracticeRun run(bank_with(law, 30));
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            bool shown = false;
            // The dialog runs its own loop until closed, so, as in sit(), its checks are queued
            // with a zero-time timer from the shown signal.
            connect(w, &PaperWindow::settings_dialog_shown, w, [&](exam::PaperSettingsDialog* d) {
                QTimer::singleShot(0, d, [&, d] {
                    shown = true;
                    // Navigation's defaults are read first: 25 questions and 120 minutes.
                    QCOMPARE(d->count_box(navigation)->value(), 25);
                    QCOMPARE(d->minutes_box(navigation)->value(), 120);
                    d->count_box(law)->setValue(12);
                    d->minutes_box(law)->setValue(15);
                    d->pass_mark_box(law)->setValue(80);
                    QTest::mouseClick(d->cmd[exam::PaperSettingsDialog::save], Qt::LeftButton);
                });
            });
            // The click returns only after the dialog has closed, so shown proves that the queued
            // checks ran.
            QTest::mouseClick(w->cmd[PaperWindow::settings], Qt::LeftButton);
            QVERIFY(shown);
            QVERIFY(w->start_info->text().contains("問題数 12問"));
            QVERIFY(w->start_info->text().contains("15分"));
            QVERIFY(w->start_info->text().contains("合格点 80点"));
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            // The new count applies to the next paper: 12 questions drawn from the 30 in the bank.
            QCOMPARE(w->paper()->size(), 12);
        });
        auto c = data::Connection::open(run.folder.database(), test_password);
        // The settings reached the file, read back in the order count, minutes, pass mark.
        QCOMPARE(exam::read_paper_settings(*c, law), (exam::PaperSettings{12, 15, 80}));
    }

    void cancelled_settings_change_nothing() {
        PracticeRun run;
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            connect(w, &PaperWindow::settings_dialog_shown, w, [&](exam::PaperSettingsDialog* d) {
                QTimer::singleShot(0, d, [d] {
                    d->count_box(law)->setValue(3);
                    // Escape cancels the dialog after the count has been changed to 3.
                    QTest::keyClick(d, Qt::Key_Escape);
                });
            });
            QTest::mouseClick(w->cmd[PaperWindow::settings], Qt::LeftButton);
            // Still 20, the default count, even though the bank holds only five, because the start
            // info shows the setting and not the questions available.
            QVERIFY(w->start_info->text().contains("問題数 20問"));
        });
    }

    void pass_is_untouched_by_a_paper() {
        PracticeRun run;
        practice::PracticeWindow* main = run.choose(law);
        // One right and one wrong answer give the practice window a number, progress text and
        // marks to compare afterwards.
        run.answer_right();
        run.answer_wrong();
        const int number = run.shown_number();
        const QString progress = main->lbl[7]->text();
        const auto marks = run.marks(law);
        bool clock_stood = false;
        sit(run, [&](PaperWindow* w) {
            // The practice window's first timer must stand still while the paper is open and run
            // again once it closes.
            clock_stood = !main->timer[0].isActive();
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            for (int i = 0; i < w->paper()->size(); ++i) {
                w->show_question(i);
                press_key(w, wrong_row(w));
            }
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            // close_result closes the window from the result page.
            QTest::mouseClick(w->cmd[PaperWindow::close_result], Qt::LeftButton);
        });
        QVERIFY(clock_stood);
        QVERIFY(main->timer[0].isActive());
        QCOMPARE(run.shown_number(), number);
        QCOMPARE(main->lbl[7]->text(), progress);
        QCOMPARE(run.marks(law), marks);
        // The session's current question record still points at the same question.
        QCOMPARE(run.session.question_rs->value(data::field::number).toInt(), number);
    }

    void paper_cut_short_leaves_the_file_as_it_was() {
        PracticeRun run;
        run.choose(law);
        // A fingerprint of the test folder taken before the paper starts; it must not change while
        // answering or after 中止.
        const QString before = run.folder.fingerprint();
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            for (int i = 0; i < 3; ++i) {
                w->show_question(i);
                press_key(w, right_row(w));
            }
            // Nothing of a paper in progress is on disk: a crash now loses only the paper.
            QCOMPARE(run.folder.fingerprint(), before);
            // Answering no to the 中止 question keeps the window open. The yes after it closes the
            // window without saving anything.
            run.messages.queue(ui::MessageAnswer::no);
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(run.messages.shown().last().text.startsWith("試験を中止しますか？"));
            QVERIFY(w->isVisible());
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(run.folder.fingerprint(), before);
        QVERIFY(history_in_file(run, law).empty());
    }

    void every_control_has_a_spoken_name() {
        PracticeRun run;
        run.choose(law);
        // Reads the accessible name through Qt's accessibility layer, which is what a screen
        // reader announces.
        auto spoken = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        auto check_all = [&](QWidget* w) {
            for (QWidget* c : w->findChildren<QWidget*>()) {
                // Only these kinds of control are checked, and a failure names the widget's object
                // name and class.
                const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLabel*>(c) ||
                                     qobject_cast<QAbstractItemView*>(c) || qobject_cast<QSpinBox*>(c) ||
                                     qobject_cast<ui::RichTextBox*>(c);
                if (c->isVisible() && control) {
                    QVERIFY2(!spoken(c).trimmed().isEmpty(),
                             qPrintable(c->objectName() + " " + c->metaObject()->className()));
                }
            }
        };
        // The check runs on the start page, in the settings dialog, on the paper and on the result
        // page, since each shows different widgets.
        sit(run, [&](PaperWindow* w) {
            check_all(w);
            connect(w, &PaperWindow::settings_dialog_shown, w, [&](exam::PaperSettingsDialog* d) {
                QTimer::singleShot(0, d, [&, d] {
                    check_all(d);
                    QCOMPARE(spoken(d->count_box(law)), law + " 問題数");
                    // reject closes the dialog without saving.
                    d->reject();
                });
            });
            QTest::mouseClick(w->cmd[PaperWindow::settings], Qt::LeftButton);
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            check_all(w);
            QCOMPARE(spoken(w->review_flag), QString("見直し"));
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            check_all(w);
        });
    }

    void result_and_time_left_are_heard_with_their_values() {
        PracticeRun run;
        run.choose(law);
        auto spoken = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            // The accessible name puts a caption before the label's own text. Law's default paper
            // runs 40 minutes.
            QCOMPARE(spoken(w->countdown_label), QString("残り時間 残り 00:40:00"));
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            // Nothing was answered, so the result is 0 points and a fail.
            QCOMPARE(spoken(w->score_label), QString("得点 0点"));
            QCOMPARE(spoken(w->verdict_label), QString("合否 不合格"));
        });
    }

    // The rows are shuffled on every paper: each answer button names the key of the row it stands
    // in, and Tab walks the buttons from the top row down.
    void answer_buttons_follow_their_rows() {
        PracticeRun run;
        run.choose(law);
        int shuffled = 0;
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            for (int i = 0; i < w->paper()->size(); ++i) {
                w->show_question(i);
                const exam::PaperQuestion& q = w->paper()->question(i);
                QList<int> rows_by_tab;
                // choice_in_row(1) gives the choice in the top row, so focus starts on the top
                // button and each Tab moves one row down.
                w->cmd[q.choice_in_row(1)]->setFocus();
                for (int row = 1; row <= q.choice_count; ++row) {
                    auto* focused = qobject_cast<ui::ColourButton*>(w->focusWidget());
                    QVERIFY(focused);
                    rows_by_tab << focused->text().toInt();
                    QTest::keyClick(focused, Qt::Key_Tab);
                }
                // Five rows are expected, as every sample question has.
                QCOMPARE(rows_by_tab, (QList<int>{1, 2, 3, 4, 5}));
                // row_of(k) is the row that choice k stands in, and both the tool tip and the
                // accessible description give that row's key.
                for (int k = 1; k <= q.choice_count; ++k) {
                    const QString key = QString("キー %1").arg(q.row_of(k));
                    QCOMPARE(w->cmd[k]->toolTip().trimmed(), key);
                    QCOMPARE(QAccessible::queryAccessibleInterface(w->cmd[k])->text(QAccessible::Description).trimmed(),
                             key);
                }
                // A question counts as shuffled when choice 1 is not in row 1.
                shuffled += q.row_of(1) != 1 ? 1 : 0;
            }
        });
        QVERIFY(shuffled > 0);  // the seed deals at least one question out of order
    }

    void review_list_shows_the_text_as_the_question_shows_it() {
        std::vector<data::BankSubject> bank = bank_with(law, 1);
        for (data::BankSubject& s : bank) {
            if (s.table_name == law) {
                // The review list must show this text without the brackets, as the question shows
                // it.
                s.questions[0].text = "[管制承認]を受けた機は(ア)に従う。";
            }
        }
        PracticeRun run(bank);
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            run.messages.queue(ui::MessageAnswer::yes);
            QTest::mouseClick(w->cmd[PaperWindow::hand_in], Qt::LeftButton);
            // Column 5 of the review list holds the question text.
            QCOMPARE(w->review_list->topLevelItem(0)->text(5), QString("管制承認を受けた機は(ア)に従う。"));
        });
    }

    // The figure of a paper's question is titled as the paper numbers it and opens clear of 提出,
    // even with 提出 standing in the screen's corner where a figure goes first.
    void figure_is_titled_by_the_paper_and_leaves_hand_in_clear() {
        std::vector<data::BankSubject> bank = bank_with(law, 3);
        for (data::BankSubject& s : bank) {
            if (s.table_name == law) {
                for (data::BankQuestion& q : s.questions) {
                    // Each question gets a 300 by 200 figure, large enough to cover the button if
                    // it were placed over it.
                    q.figure = testing_support::picture_bytes("PNG", QSize(300, 200), Qt::blue);
                }
            }
        }
        PracticeRun run(bank);
        run.choose(law);
        app::Application& application = run.application;
        sit(run, [&](PaperWindow* w) {
            QWidget* hand_in = w->cmd[PaperWindow::hand_in];
            const QRect screen = w->screen()->availableGeometry();
            // 提出 ends 10 pixels short of the screen's bottom-right corner.
            const QPoint button_end = hand_in->mapTo(w, QPoint(hand_in->width(), hand_in->height()));
            // The window is placed so the hand-in button's bottom-right corner sits 10 pixels
            // inside the screen's available bottom-right. move() positions the frame while
            // geometry() gives the client area, so the frame offset is taken off.
            w->move(screen.bottomRight() - QPoint(10, 10) - button_end - (w->geometry().topLeft() - w->pos()));
            QTest::mouseClick(w->cmd[PaperWindow::start], Qt::LeftButton);
            for (int i = 0; i < 3; ++i) {
                w->show_question(i);
                QTRY_VERIFY(application.figure_window() != nullptr);
                practice::FigureWindow* figure = application.figure_window();
                // The title numbers the question by its place on the paper out of 3, with a
                // leading space.
                QCOMPARE(figure->windowTitle(), QString(" 問題 %1 / 3").arg(i + 1));
                // The button's rectangle in screen coordinates, compared with the figure's frame.
                const QRect button(hand_in->mapToGlobal(QPoint(0, 0)), hand_in->size());
                QVERIFY2(!figure->frameGeometry().intersects(button),
                         qPrintable(QString("figure at %1,%2, button at %3,%4")
                                        .arg(figure->x()).arg(figure->y()).arg(button.x()).arg(button.y())));
            }
        });
    }

    void buttons_light_under_the_pointer() {
        PracticeRun run;
        run.choose(law);
        sit(run, [&](PaperWindow* w) {
            // The on and off colours come from the settings, stored as integer values.
            const QColor on = ui::colour_from_value(run.context.settings().value(data::field::button_on).toLongLong());
            const QColor off = ui::colour_from_value(run.context.settings().value(data::field::button_off).toLongLong());
            // The pointer over start lights it and leaves settings off. Moving it to a corner of
            // the page turns start back to off.
            testing_support::move_over(w->cmd[PaperWindow::start]);
            QCOMPARE(w->cmd[PaperWindow::start]->back_colour(), on);
            QCOMPARE(w->cmd[PaperWindow::settings]->back_colour(), off);
            testing_support::move_over(w->pages->currentWidget(), QPoint(2, 2));
            QCOMPARE(w->cmd[PaperWindow::start]->back_colour(), off);
        });
    }
};

// Runs with a full application, since the tests show widgets.
QTEST_MAIN(TestPaperWindow)
#include "test_paper_window.moc"
