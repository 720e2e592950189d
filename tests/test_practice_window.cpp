// The practice window through whole passes: the first question, both orders, the rows, the
// question text, answers, skips, the result window and what follows it.
#include <QAccessible>
#include <QApplication>
#include <QTextBlock>
#include <QtTest>
#include <set>

#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/schema.h"
#include "core/common/markup.h"
#include "gui/practice/exit_window.h"
#include "gui/practice/practice_window.h"
#include "gui/question/explanation_window.h"
#include "gui/practice/result_form.h"
#include "gui/practice/subject_form.h"
#include "support/gui_helpers.h"
#include "support/practice_run.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"

using namespace testing_support;
using practice::PracticeWindow;

namespace {
// The two subject table names used here. bank_where only changes the law table, and most tests
// choose it.
const QString law = QStringLiteral("航空法規");
const QString weather = QStringLiteral("航空気象");

// Builds the sample bank with count questions per subject and lets change edit only the subject
// whose table is law, leaving the others as sampled.
std::vector<data::BankSubject> bank_where(const std::function<void(data::BankSubject&)>& change, int count = 5) {
    auto bank = sample_bank(count);
    for (auto& s : bank) {
        if (s.table_name == law) {
            change(s);
        }
    }
    return bank;
}

// Opens a separate connection for each statement. The temporary connection ends with the
// statement, so the window's own recordsets only see the change if they are reopened.
void run_sql(const PracticeRun& run, const QString& sql) {
    data::Connection::open(run.folder.database(), test_password)->exec(sql);
}

// Reads the launch count from the settings table through a new connection, so the test sees what
// is stored.
int launch_count(const PracticeRun& run) {
    auto c = data::Connection::open(run.folder.database(), test_password);
    return data::open_recordset(*c, data::table::settings)->value(data::field::launch_count).toInt();
}

// Answers every question of the main phase correctly and collects the numbers shown.
QList<int> answer_through(PracticeRun& run, int count) {
    // Each number is recorded before the answer moves the pass on, so the list is the order in
    // which questions were shown.
    QList<int> shown;
    for (int i = 0; i < count; ++i) {
        shown << run.shown_number();
        run.answer_right();
    }
    return shown;
}
}  // namespace

class TestPracticeWindow : public QObject {
    Q_OBJECT

private slots:
    // A long exit maintenance leaves a small window up that says what is being done, in the
    // colours it is given, named for screen readers; it goes when the maintenance is over. A
    // shutdown with nothing to maintain is over before the window would show.
    void the_exit_maintenance_says_what_it_does_data() {
        // With maintenance due and no delay, the window appears once and reports three steps. With
        // nothing due and a 300 ms delay, the shutdown ends before the window appears, so no step
        // is seen.
        QTest::addColumn<bool>("maintenance_due");
        QTest::addColumn<int>("show_after_ms");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("after the editor")
            << true << 0
            << QStringList{"データベースを確かめています", "問題番号を付け直しています", "データベースを整理しています"};
        QTest::newRow("nothing to maintain") << false << 300 << QStringList{};
    }
    void the_exit_maintenance_says_what_it_does() {
        QFETCH(bool, maintenance_due);
        QFETCH(int, show_after_ms);
        QFETCH(QStringList, steps);
        PracticeRun run;
        run.choose(law);
        // The practice window is discarded and the question recordset closed first, so the
        // shutdown runs with no pass open.
        run.main()->discard();
        run.session.close_question_rs();
        run.context.maintenance_due = maintenance_due;
        const QColor back(12, 34, 56);
        const QColor text(250, 240, 200);
        int shown = 0;
        QStringList seen;
        // Reads the name that assistive technology is given for a widget.
        auto spoken = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        // The callback runs when the exit window appears. It counts how often that happens and
        // checks the caption text, the colours passed in and the spoken name.
        practice::run_shutdown_with_feedback(run.context, back, text, show_after_ms, [&](practice::ExitWindow& window) {
            ++shown;
            QVERIFY(window.isVisible());
            QCOMPARE(window.caption->text(), QString("終了の処理をしています…"));
            QCOMPARE(spoken(window.caption), QString("終了の処理をしています…"));
            QCOMPARE(window.palette().color(QPalette::Window), back);
            QCOMPARE(window.caption->palette().color(QPalette::WindowText), text);
            // The step label may already hold the first step when the window appears. It is
            // collected here so that step is not missed.
            if (!window.step->text().isEmpty()) {
                seen << window.step->text();
            }
            // Later steps arrive through step_shown. The spoken name of the step label is the
            // caption, a space, then the step.
            QObject::connect(&window, &practice::ExitWindow::step_shown, [&seen, &window, spoken](const QString& step) {
                seen << step;
                QCOMPARE(spoken(window.step), "終了の処理をしています… " + step);
            });
            // The user cannot close it while the maintenance runs.
            window.close();
            QVERIFY(window.isVisible());
        });
        // The window must appear exactly once when steps are expected, and never otherwise.
        QCOMPARE(shown, steps.isEmpty() ? 0 : 1);
        QCOMPARE(seen, steps);
        // No exit window is left among the top-level widgets after the call returns.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<practice::ExitWindow*>(w));
        }
        // The shutdown drops the connection. The file, reopened, must pass the integrity check.
        QVERIFY(!run.context.db_connection);
        auto c = data::Connection::open(run.folder.database(), test_password);
        QVERIFY(c->intact());
    }

    // Before the window opens, both marks are set on every row of the law table and the launch
    // count is read. Choosing the subject must add one launch, clear every mark, show the first
    // question at 1/5, run timers 0 (every 100 ms) and 2 only, and keep the editor menu hidden.
    void pass_start_clears_marks_and_counts_the_launch() {
        PracticeRun run;
        run_sql(run, "update 航空法規 set チェック = 1, スキップ = 1");
        const int launches = launch_count(run);
        PracticeWindow* w = run.choose(law);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString(" Soranote - 2010年版   【航空法規】"));
        QCOMPARE(w->lbl[7]->text(), QString("1/5"));
        QVERIFY(!w->lbl[8]->isVisible());
        QCOMPARE(launch_count(run), launches + 1);
        // marks() maps each question number to its pair of flags. As other tests show, first is
        // set by a wrong answer and second by a skip.
        for (const auto& [n, m] : run.marks(law)) {
            QVERIFY2(!m.first && !m.second, qPrintable(QString::number(n)));
        }
        QCOMPARE(w->lbl[6]->text(), QString("1"));
        QCOMPARE(w->lbl[12]->text(), QString("101"));
        QCOMPARE(w->lbl[1]->text(), QString("選択肢 1-1"));
        QCOMPARE(w->txt->toPlainText(), QString("問題 1"));
        QCOMPARE(w->pass_count(), 1);
        QVERIFY(w->timer[0].isActive());
        QCOMPARE(w->timer[0].interval(), 100);
        QVERIFY(w->timer[2].isActive());
        QVERIFY(!w->timer[1].isActive() && !w->timer[3].isActive());
        QVERIFY(!w->menu_question->isVisible());
    }

    // In number order each choice stays in its own row and its button shows its own number.
    // Questions come in ascending order, with progress and pass_count stepping by one for each
    // right answer.
    void number_order_shows_rows_in_place_and_numbers_ascending() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        for (int i = 0; i < 4; ++i) {
            for (int k = 1; k <= 5; ++k) {
                QCOMPARE(w->row_of(k), k);
                QCOMPARE(w->cmd[k]->text(), QString::number(k));
            }
            QCOMPARE(run.shown_number(), i + 1);
            QCOMPARE(w->lbl[7]->text(), QString("%1/5").arg(i + 1));
            QCOMPARE(w->pass_count(), i + 1);
            run.answer_right();
        }
    }

    // The rows include contiguous numbers, numbers with gaps and a number stored twice. Each
    // question gets its own example number, 500 + index, so the test can tell the rows apart even
    // when question numbers repeat.
    void random_order_shows_every_question_once_data() {
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("1..7") << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("gaps") << QList<int>{1, 2, 4, 7};
        QTest::newRow("repeated number") << QList<int>{1, 2, 2, 3};
    }
    void random_order_shows_every_question_once() {
        QFETCH(QList<int>, numbers);
        auto bank = bank_where([&](data::BankSubject& s) {
            s.questions.clear();
            for (int i = 0; i < numbers.size(); ++i) {
                auto q = sample_question(numbers[i]);
                q.example_number = QString::number(500 + i);
                s.questions.push_back(q);
            }
        });
        PracticeRun run(bank);
        // The answers for the result form and the chooser are queued before the last answer, which
        // ends the pass and brings them up.
        run.on_result(1);
        run.on_subject_form(-1);
        PracticeWindow* w = run.choose(law, true);
        QList<int> examples;
        for (int i = 0; i < numbers.size(); ++i) {
            examples << w->lbl[12]->text().toInt();
            run.answer_right();
        }
        // The order is random, so the example numbers are sorted before the comparison. Each must
        // appear exactly once.
        std::sort(examples.begin(), examples.end());
        QList<int> expected;
        for (int i = 0; i < numbers.size(); ++i) {
            expected << 500 + i;
        }
        QCOMPARE(examples, expected);
    }

    // Runs seeded with 1 and 2 over twelve questions must show different orders within the first
    // six.
    void random_order_differs_from_run_to_run() {
        QList<int> orders[2];
        for (unsigned seed : {1u, 2u}) {
            PracticeRun run(sample_bank(12), {}, seed);
            run.choose(law, true);
            orders[seed - 1] = answer_through(run, 6);
        }
        QVERIFY(orders[0] != orders[1]);
    }

    // In a random pass, the rows of choices 1..5 must form a permutation of 1..5 and each button
    // must show its row number. Across six questions at least one choice must move. The answer is
    // judged by the button's choice, not by the number on it.
    void random_rows_are_a_shuffle_judged_by_the_button() {
        PracticeRun run(sample_bank(12));
        PracticeWindow* w = run.choose(law, true);
        bool moved = false;
        for (int i = 0; i < 6; ++i) {
            std::set<int> rows;
            for (int k = 1; k <= 5; ++k) {
                rows.insert(w->row_of(k));
                QCOMPARE(w->cmd[k]->text(), QString::number(w->row_of(k)));
                // The label of a choice stands beside its own button.
                QVERIFY(std::abs(w->lbl[k]->geometry().center().y() - w->cmd[k]->geometry().center().y()) <= 1);
                moved = moved || w->row_of(k) != k;
            }
            QCOMPARE(rows, (std::set<int>{1, 2, 3, 4, 5}));
            const int right = run.correct_choice();
            const QString before = w->lbl[7]->text();
            w->cmd[right]->click();  // whatever its caption says
            // Progress changes only on a right answer, so a change shows the click was judged as
            // the correct choice.
            QVERIFY(w->lbl[7]->text() != before);
        }
        QVERIFY(moved);
    }

    void four_choice_questions_hide_the_fifth_row_data() {
        QTest::addColumn<bool>("random");
        QTest::newRow("number order") << false;
        QTest::newRow("random order") << true;
    }
    // The fifth choice is emptied and each key kept within 1..4 as 1 + number % 4. Number 3 gives
    // 4, and number 4 gives 1. In both orders the fifth button and label stay hidden, and choices
    // 1..4 fill rows 1..4.
    void four_choice_questions_hide_the_fifth_row() {
        QFETCH(bool, random);
        auto bank = bank_where([](data::BankSubject& s) {
            for (auto& q : s.questions) {
                q.choices[4].clear();
                q.correct = 1 + q.number % 4;
            }
        });
        PracticeRun run(bank);
        PracticeWindow* w = run.choose(law, random);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!w->cmd[5]->isVisible());
            QVERIFY(!w->lbl[5]->isVisible());
            std::set<int> rows;
            for (int k = 1; k <= 4; ++k) {
                rows.insert(w->row_of(k));
            }
            QCOMPARE(rows, (std::set<int>{1, 2, 3, 4}));
            run.answer_right();
        }
    }

    // Only question 2 is fixed pitch. Its five choice labels switch to the fixed font while its
    // question text keeps the proportional one. The first and third questions use the proportional
    // font.
    void fixed_pitch_questions_use_the_fixed_font_for_choices_only() {
        auto bank = bank_where([](data::BankSubject& s) { s.questions[1].fixed_pitch = true; });
        PracticeRun run(bank);
        PracticeWindow* w = run.choose(law);
        QCOMPARE(w->lbl[1]->font().family(), ui::proportional_font);
        run.answer_right();
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(w->lbl[k]->font().family(), ui::fixed_pitch_font);
        }
        // The font of the question text is read from the first fragment of its first block.
        QCOMPARE(w->txt->document()->begin().begin().fragment().charFormat().fontFamilies().toStringList(),
                 QStringList{ui::proportional_font});
        run.answer_right();
        QCOMPARE(w->lbl[3]->font().family(), ui::proportional_font);
    }

    // Twelve repeats make choice 2 wrap to more than two lines. The label must still be centred on
    // its button within a pixel and be as tall as heightForWidth gives for its width.
    void long_choices_are_centred_on_their_buttons_by_their_full_height() {
        auto bank = bank_where([](data::BankSubject& s) {
            s.questions[0].choices[1] = QString("長い選択肢の文章です。").repeated(12);
        });
        PracticeRun run(bank);
        PracticeWindow* w = run.choose(law);
        QLabel* tall = w->lbl[2];
        QVERIFY(tall->height() > 2 * w->lbl[1]->fontMetrics().height());
        QVERIFY(std::abs(tall->geometry().center().y() - w->cmd[2]->geometry().center().y()) <= 1);
        QCOMPARE(tall->height(), tall->heightForWidth(tall->width()));
    }

    void question_text_is_painted_from_its_markup() {
        auto bank = bank_where([](data::BankSubject& s) {
            s.questions[0].text = "前\r\n(ア)と（イ）";
            s.questions[1].text = "一[下線]\n(ウ)";
        });
        // blank_bold is set to 0 for this run, so blanks are coloured but not bold.
        PracticeRun run(bank, {{data::field::blank_bold, 0}});
        PracticeWindow* w = run.choose(law);
        // The cursor is placed one past the position because QTextCursor::charFormat reports the
        // character just before the cursor.
        auto format_at = [&](int position) {
            QTextCursor c(w->txt->document());
            c.setPosition(position + 1);
            return c.charFormat();
        };
        const QColor blank = ui::colour_from_value(data::default_settings()[data::field::blank_colour].toLongLong());
        const QColor question = ui::colour_from_value(data::default_settings()[data::field::question_colour].toLongLong());
        const QColor underline = ui::colour_from_value(data::default_settings()[data::field::underline_colour].toLongLong());
        // "前\n(ア)と（イ）" puts ( of (ア) at 2 and the full-width （ at 6. Only the former is a marker,
        // so 6 keeps the question colour.
        QCOMPARE(w->txt->toPlainText(), QString("前\n(ア)と（イ）"));
        QCOMPARE(format_at(2).foreground().color(), blank);
        QVERIFY(format_at(2).fontWeight() != QFont::Bold);  // blank bold is off here
        QCOMPARE(format_at(6).foreground().color(), question);
        // The question text is set at 12 points, and the cursor is left at the start with nothing
        // selected.
        QCOMPARE(format_at(0).fontPointSize(), 12.0);
        QCOMPARE(w->txt->textCursor().position(), 0);
        QVERIFY(!w->txt->textCursor().hasSelection());

        run.answer_right();
        // "一下線\n(ウ)" puts 下 and 線 at 1 and 2, and ウ at 5. The passage is underlined and bold in
        // the underline colour even with blank_bold off. ウ keeps the question colour because the
        // brackets switch blanks off.
        QCOMPARE(w->txt->toPlainText(), QString("一下線\n(ウ)"));
        QVERIFY(format_at(1).fontUnderline());
        QCOMPARE(format_at(2).foreground().color(), underline);
        QCOMPARE(format_at(2).fontWeight(), int(QFont::Bold));
        QVERIFY(!format_at(0).fontUnderline());
        QVERIFY(!format_at(3).fontUnderline());
        QCOMPARE(format_at(5).foreground().color(), question);  // brackets switch the blank pass off
        // The stored question keeps its brackets and line break. Only the display is rendered.
        QCOMPARE(run.session.question_rs->text(data::field::question), QString("一[下線]\n(ウ)"));
    }

    // After a right answer the pass goes straight on, and 解説 shows the question just answered
    // until the next right answer: a wrong answer or a skip leaves it as it is. Key E takes it
    // away and brings it back, the keyboard staying with the practice window.
    void the_explanation_follows_the_question_answered() {
        // Question 1 gets marked-up explanation text and a source, question 2 an explanation only,
        // and question 3 neither.
        auto bank = bank_where([](data::BankSubject& s) {
            s.questions[0].explanation = "(ア)は[理由]による。";
            s.questions[0].source = "航空法施行規則第176条";
            s.questions[1].explanation = "二問目の解説";
        });
        PracticeRun run(bank);
        PracticeWindow* w = run.choose(law);
        w->activateWindow();
        // Key clicks below go to the window that has the focus, so the practice window must be
        // active first.
        QVERIFY(QTest::qWaitForWindowActive(w));
        practice::ExplanationWindow* e = w->explanation_window;
        QVERIFY(!e->isVisible());
        QTest::keyClick(w, Qt::Key_E);  // nothing answered yet: nothing to bring up
        QVERIFY(!e->isVisible());
        run.answer_wrong();
        QVERIFY(!e->isVisible());
        run.answer_right();
        // The next question is already shown while the explanation for question 1 is up.
        QCOMPARE(run.shown_number(), 2);  // the pass did not wait
        QVERIFY(e->isVisible());
        QCOMPARE(e->windowTitle().trimmed(), QString("解説"));
        QCOMPARE(e->heading->text(), QString("問題 1（例題番号 101）の解説"));
        QCOMPARE(e->text->toPlainText(), QString("(ア)は理由による。"));
        QCOMPARE(e->source->text(), QString("根拠: 航空法施行規則第176条"));
        QVERIFY(e->source->isVisible());
        run.answer_wrong();
        // Question 2 was answered wrongly and then skipped, and neither step changes the
        // explanation shown.
        QTest::keyClick(w, Qt::Key_S);  // question 2 skipped, question 3 shown
        QCOMPARE(run.shown_number(), 3);
        QCOMPARE(e->heading->text(), QString("問題 1（例題番号 101）の解説"));
        QTest::keyClick(w, Qt::Key_E);
        QVERIFY(!e->isVisible());
        QTest::keyClick(w, Qt::Key_E);
        QVERIFY(e->isVisible());
        QCOMPARE(e->heading->text(), QString("問題 1（例題番号 101）の解説"));
        // Toggling with E must leave both activation and focus in the practice window.
        QCOMPARE(QApplication::activeWindow(), w);
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()) && !e->isAncestorOf(QApplication::focusWidget()));
        // A question without an explanation says so; no source line is left from the one before.
        run.answer_right();
        // A right answer to question 3 replaces the heading, shows the no-explanation note and
        // hides the source line left from question 1.
        QCOMPARE(e->heading->text(), QString("問題 3（例題番号 103）の解説"));
        QCOMPARE(e->text->toPlainText(), practice::no_explanation_note);
        QVERIFY(!e->source->isVisible());
        QVERIFY(e->accessibleName().contains("キー E"));
    }

    // A setting that was never stored behaves as on. The explanation then appears after a right
    // answer. Two presses of E hide it and bring it back, so the final state matches the first.
    void the_explanation_follows_its_setting_data() {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("shown");
        QTest::newRow("never set") << QVariant() << true;
        QTest::newRow("on") << QVariant(1) << true;
        QTest::newRow("off") << QVariant(0) << false;
    }
    void the_explanation_follows_its_setting() {
        QFETCH(QVariant, setting);
        QFETCH(bool, shown);
        auto bank = bank_where([](data::BankSubject& s) { s.questions[0].explanation = "解説"; });
        PracticeRun run(bank, {{data::field::show_explanation, setting}});
        PracticeWindow* w = run.choose(law);
        run.answer_right();
        QCOMPARE(w->explanation_window->isVisible(), shown);
        QTest::keyClick(w, Qt::Key_E);
        QTest::keyClick(w, Qt::Key_E);
        QCOMPARE(w->explanation_window->isVisible(), shown);
    }

    // An explanation is painted as a question text with the same source would be: the same
    // characters in the same colours, weights, sizes and underlines.
    void explanation_markup_renders_like_question_text_data() {
        // Rows with blanks, with underlines and with no markup, each used both as question 1's
        // explanation and question 2's text.
        QTest::addColumn<QString>("source");
        QTest::newRow("blanks") << "前\n(ア)と（イ）の(ロ)";
        QTest::newRow("underlines") << "一[下線]\n(ウ)は[二つ目]";
        QTest::newRow("unmarked") << "ただの文";
    }
    void explanation_markup_renders_like_question_text() {
        QFETCH(QString, source);
        auto bank = bank_where([&](data::BankSubject& s) {
            s.questions[0].explanation = source;
            s.questions[1].text = source;
        });
        PracticeRun run(bank);
        PracticeWindow* w = run.choose(law);
        // After the right answer, question 2's text and question 1's explanation are on screen
        // together, so their formats can be compared character by character.
        run.answer_right();
        QTextDocument* shown = w->explanation_window->text->document();
        QCOMPARE(shown->toPlainText(), w->txt->document()->toPlainText());
        int emphasised = 0;
        for (int i = 1; i < shown->characterCount() - 1; ++i) {
            QTextCursor a(shown);
            a.setPosition(i);
            QTextCursor b(w->txt->document());
            b.setPosition(i);
            QCOMPARE(a.charFormat().foreground().color(), b.charFormat().foreground().color());
            QCOMPARE(a.charFormat().fontUnderline(), b.charFormat().fontUnderline());
            QCOMPARE(a.charFormat().fontWeight(), b.charFormat().fontWeight());
            QCOMPARE(a.charFormat().fontPointSize(), b.charFormat().fontPointSize());
            // Bold characters are counted, so a source with markup must produce some and an
            // unmarked one none.
            emphasised += a.charFormat().fontWeight() == QFont::Bold ? 1 : 0;
        }
        QCOMPARE(emphasised > 0, source.contains('(') || source.contains('['));
    }

    // Neither setFocus nor a click leaves the focus on the question text, and the text is read
    // only.
    void the_text_box_never_keeps_the_focus() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txt->setFocus();
        QVERIFY(!w->txt->hasFocus());
        QTest::mouseClick(w->txt->viewport(), Qt::LeftButton);
        QVERIFY(!w->txt->hasFocus());
        QVERIFY(w->txt->isReadOnly());
    }

    // In the first run, question order is stored as 0 and the settings recordset reopened. A
    // double-click on the progress label does nothing. A double-click on the unlock label shows
    // the editor menu and stores question order as set. In the second run, timer 2 is shortened to
    // 5 ms. Once it has run out and stopped, the same double-click no longer shows the menu.
    void unlock_gesture_reveals_the_editor_menu_only_at_first() {
        {
            PracticeRun run;
            PracticeWindow* w = run.choose(law);
            run_sql(run, "update 設定 set 出題順序 = 0");
            // The settings recordset is reopened so the window sees the value written through the
            // separate connection.
            run.context.settings_rs = data::open_recordset(*run.context.db_connection, data::table::settings);
            QTest::mouseDClick(w->lbl[7], Qt::LeftButton);
            QVERIFY(!w->menu_question->isVisible());
            QTest::mouseDClick(w->lbl[PracticeWindow::unlock_label], Qt::LeftButton);
            QVERIFY(w->menu_question->isVisible());
            auto c = data::Connection::open(run.folder.database(), test_password);
            QVERIFY(data::open_recordset(*c, data::table::settings)->flag(data::field::question_order));
        }
        {
            PracticeRun run;
            PracticeWindow* w = run.choose(law);
            w->timer[2].setInterval(5);  // let the unlock window run out quickly
            QTRY_VERIFY(!w->editor_unlock_open());
            QVERIFY(!w->timer[2].isActive());
            QTest::mouseDClick(w->lbl[PracticeWindow::unlock_label], Qt::LeftButton);
            QVERIFY(!w->menu_question->isVisible());
        }
    }

    // Questions numbered 1, 2, 4, 7 keep those numbers when the subject is chosen at start.
    // Choosing it again from the menu (chooser answer 4, the button the perfect-pass test uses for
    // 航空法規) renumbers them 1..4 and restarts at 1/4.
    void menu_subject_change_renumbers_the_chosen_table() {
        auto bank = bank_where([](data::BankSubject& s) {
            s.questions.clear();
            for (int n : {1, 2, 4, 7}) {
                s.questions.push_back(sample_question(n));
            }
        });
        PracticeRun run(bank);
        run.choose(law);
        QCOMPARE(run.numbers_in_file(law), (QList<int>{1, 2, 4, 7}));  // not at start-up
        run.on_subject_form(4);
        run.main()->menu_subject->trigger();
        QCOMPARE(run.numbers_in_file(law), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(run.main()->lbl[7]->text(), QString("1/4"));
    }

    // Answering the chooser with -1 from the menu leaves the pass where it was, at question 2 and
    // 2/5, with the clock timer still running.
    void leaving_the_menu_chooser_keeps_the_pass() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        run.answer_right();
        run.on_subject_form(-1);
        w->menu_subject->trigger();
        QCOMPARE(run.shown_number(), 2);
        QCOMPARE(w->lbl[7]->text(), QString("2/5"));
        QVERIFY(w->timer[0].isActive());
    }

    // A wrong choice disables its button, greys its label to 128, 128, 128 and sets the wrong
    // mark, while the question stays. Three tries in all still move the progress by one step. A
    // question answered right at the first try keeps both marks clear.
    void right_and_wrong_answers() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        const int right = run.correct_choice();
        // Any choice other than the right one will do; 1 is used unless it is the right one.
        int wrong = right == 1 ? 2 : 1;
        w->cmd[wrong]->click();
        QVERIFY(!w->cmd[wrong]->isEnabled());
        QCOMPARE(w->lbl[wrong]->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        QCOMPARE(run.shown_number(), 1);
        QCOMPARE(w->lbl[7]->text(), QString("1/5"));
        QVERIFY(run.marks(law)[1].first);
        run.answer_wrong();
        run.answer_right();
        QCOMPARE(w->lbl[7]->text(), QString("2/5"));  // one step for the question, however many tries
        QCOMPARE(run.shown_number(), 2);
        for (int k = 1; k <= 5; ++k) {  // the new question starts with fresh rows
            QVERIFY(w->cmd[k]->isEnabled());
            QVERIFY(w->lbl[k]->palette().color(QPalette::WindowText) != QColor(128, 128, 128));
        }
        run.answer_right();
        QCOMPARE(run.marks(law)[2], std::make_pair(false, false));
    }

    void error_character_follows_its_setting_data() {
        QTest::addColumn<int>("setting");
        QTest::newRow("on") << 1;
        QTest::newRow("off") << 0;
    }
    // Timer 3 is shortened to 20 ms. After a wrong answer one of the two error pictures shows only
    // with the setting at 1, and in both cases both pictures end up hidden.
    void error_character_follows_its_setting() {
        QFETCH(int, setting);
        PracticeRun run(sample_bank(5), {{data::field::error_character, setting}});
        PracticeWindow* w = run.choose(law);
        w->timer[3].setInterval(20);
        run.answer_wrong();
        const bool shown = w->Picture1[0]->isVisible() || w->Picture1[1]->isVisible();
        QCOMPARE(shown, setting == 1);
        QTRY_VERIFY(!w->Picture1[0]->isVisible() && !w->Picture1[1]->isVisible());
    }

    // Skipping 1 and 3, answering 2, 4 and 5, then answering 1 and 3 in the skip phase gives 5
    // questions, 5 right, 0 wrong and 100 %. The skip button is hidden during the skip phase and
    // redo is disabled, as nothing was wrong. A chooser answer of -1 restarts the subject at 1/5.
    void skipped_questions_come_back_after_the_main_phase() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        w->cmd[6]->click();  // skip 1
        QCOMPARE(w->lbl[7]->text(), QString("1/5"));
        QVERIFY(run.marks(law)[1].second);
        run.answer_right();      // 2
        w->cmd[6]->click();      // skip 3
        run.answer_right();      // 4
        run.answer_right();      // 5
        QCOMPARE(run.shown_number(), 1);
        QVERIFY(w->lbl[8]->isVisible());
        QCOMPARE(w->lbl[8]->text(), QString("スキップした問題をやり直しています"));
        QVERIFY(!w->cmd[6]->isVisible());
        run.answer_right();
        QCOMPARE(run.shown_number(), 3);
        ResultSeen seen;
        run.on_result(1, &seen);
        run.on_subject_form(-1);
        run.answer_right();
        QCOMPARE(seen.values, (QStringList{"5", "5", "0", "100 ％"}));
        QCOMPARE(seen.caption, QString(" たいへん良くできました ＼(^o^)／"));
        QVERIFY(!seen.redo_enabled);
        // The close box of the chooser restarts the same subject with its marks cleared.
        QVERIFY(w->cmd[6]->isVisible());
        QCOMPARE(w->lbl[7]->text(), QString("1/5"));
        QCOMPARE(run.shown_number(), 1);
    }

    // Questions 2, 5 and 9 each get two wrong tries. Question 5 is also skipped and comes back
    // after 10. The result is 10 questions, 7 right, 3 wrong, 70 %. Result answer 0 starts a redo
    // pass of 2, 5 and 9 at 1/3. Result answer 2 after the redo quits, which closes the
    // connection.
    void wrong_answers_are_counted_and_redone() {
        PracticeRun run(sample_bank(10));
        PracticeWindow* w = run.choose(law);
        const QSet<int> wrong_ones{2, 5, 9};
        for (int n = 1; n <= 10; ++n) {
            QCOMPARE(run.shown_number(), n);
            if (wrong_ones.contains(n)) {
                run.answer_wrong(2);
            }
            if (n == 5) {
                // Question 5 is not answered here. It comes back after the main phase and still
                // counts as wrong.
                w->cmd[6]->click();  // wrong, then skipped: still wrong when answered later
                continue;
            }
            // Question 10 is left for after the result answer is queued, because answering it ends
            // the main phase.
            if (n == 10) {
                break;
            }
            run.answer_right();
        }
        ResultSeen seen;
        run.on_result(0, &seen);  // redo the wrong ones
        run.answer_right();        // 10, then the skipped 5 comes back
        QCOMPARE(run.shown_number(), 5);
        run.answer_right();
        QCOMPARE(seen.values, (QStringList{"10", "7", "3", "70 ％"}));
        QCOMPARE(seen.caption, QString(" 成績"));
        QVERIFY(seen.redo_enabled);
        QCOMPARE(w->lbl[7]->text(), QString("1/3"));
        QVERIFY(w->lbl[8]->isVisible());
        QCOMPARE(w->lbl[8]->text(), QString("不正解だった問題をやり直しています"));
        QVERIFY(w->cmd[6]->isVisible());
        QList<int> redone;
        for (int i = 0; i < 2; ++i) {
            redone << run.shown_number();
            run.answer_right();
        }
        ResultSeen second;
        run.on_result(2, &second);  // quit: no maintenance, the program ends
        redone << run.shown_number();
        run.answer_right();
        QCOMPARE(redone, (QList<int>{2, 5, 9}));
        QCOMPARE(second.values, (QStringList{"3", "3", "0", "100 ％"}));
        QVERIFY(!run.context.db_connection);
    }

    // In a random pass the digit on the right choice's button answers it, moving progress from 1/8
    // to 2/8. S skips, so the example number changes while progress stays. Each choice button's
    // tooltip names its key.
    void digit_and_s_keys_press_the_buttons() {
        PracticeRun run(sample_bank(8));
        PracticeWindow* w = run.choose(law, true);
        const int right = run.correct_choice();
        QTest::keyClick(w, w->cmd[right]->text()[0].toLatin1());
        QCOMPARE(w->lbl[7]->text(), QString("2/8"));
        const QString before = w->lbl[12]->text();
        QTest::keyClick(w, Qt::Key_S);
        QVERIFY(w->lbl[12]->text() != before);
        QCOMPARE(w->lbl[7]->text(), QString("2/8"));
        QVERIFY(w->cmd[6]->toolTip().contains("S"));
        // The rows are shuffled in a random pass: each button names the key of its row.
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(w->cmd[k]->toolTip().trimmed(), "キー " + w->cmd[k]->text());
        }
    }

    // Space on the focused quit button asks first. With the queued answer no, the window and
    // connection stay. A mouse click quits without asking, hiding the window and dropping the
    // connection.
    void quitting_by_keyboard_asks_first() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        run.messages.queue(ui::MessageAnswer::no);
        w->cmd[0]->setFocus();
        QTest::keyClick(w->cmd[0], Qt::Key_Space);
        QCOMPARE(run.messages.shown().size(), 1);
        QCOMPARE(run.messages.shown()[0].text, QString("終了しますか？  "));
        QCOMPARE(run.messages.shown()[0].title, QString(" 確認"));
        QCOMPARE(run.messages.shown()[0].icon, ui::MessageIcon::question);
        QVERIFY(w->isVisible());
        QVERIFY(run.context.db_connection);
        QTest::mouseClick(w->cmd[0], Qt::LeftButton);  // the mouse quits at once
        QCOMPARE(run.messages.shown().size(), 1);
        QVERIFY(!w->isVisible());
        QVERIFY(!run.context.db_connection);
    }

    // The window's clock follows run.now. Each one-second step adds a second, and the 7200-second
    // jump counts as one change, giving 00:00:04.
    void the_clock_counts_seconds_of_the_pass() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        QCOMPARE(w->lbl[10]->text(), QString("00:00:00"));
        for (int s = 1; s <= 3; ++s) {
            run.now = run.now.addSecs(1);
            QTRY_COMPARE(w->elapsed_seconds(), qint64(s));
        }
        QTRY_COMPARE(w->lbl[10]->text(), QString("00:00:03"));
        run.now = run.now.addSecs(7200);  // a jump of the system time counts as one second
        QTRY_COMPARE(w->lbl[10]->text(), QString("00:00:04"));
    }

    // The window is named by its title and the picture skip button by its tooltip. Every visible
    // button or label must have a non-blank spoken name.
    void every_control_has_a_spoken_name() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        auto spoken = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        QCOMPARE(spoken(w), w->windowTitle());
        QCOMPARE(spoken(w->cmd[6]), QString("スキップ"));  // the picture button by its tooltip
        QCOMPARE(spoken(w->cmd[0]), QString("終  了"));
        QCOMPARE(spoken(w->lbl[1]), w->lbl[1]->text());
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->isVisible() && (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLabel*>(c))) {
                QVERIFY2(!spoken(c).trimmed().isEmpty(), qPrintable(c->objectName()));
            }
        }
    }

    // Closing the result of a pass without a wrong answer, by its close box or by Escape, does
    // what "他の科目を学習する" does, even after a redo pass: there is nothing left to redo.
    void a_perfect_pass_closed_without_a_button_goes_to_the_chooser_data() {
        // The result form is closed either by its close box or by Escape.
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("Escape") << true;
    }
    void a_perfect_pass_closed_without_a_button_goes_to_the_chooser() {
        QFETCH(bool, escape);
        PracticeRun run(sample_bank(3));
        PracticeWindow* w = run.choose(law);
        // One wrong try on question 1, then right answers to 1 and 2, leaves question 3. Its right
        // answer ends the pass, and result answer 0 starts a redo of question 1 at 1/1.
        run.answer_wrong();
        answer_through(run, 2);
        run.on_result(0);  // redo the one answered wrongly
        run.answer_right();
        QCOMPARE(w->lbl[7]->text(), QString("1/1"));
        bool chooser_shown = false;
        // When the chooser appears it is answered with button 4. The click is posted with a
        // zero-delay timer so it runs after the form is shown.
        connect(&run.application, &app::Application::subject_form_shown, this, [&](practice::SubjectForm* form) {
            chooser_shown = true;
            QTimer::singleShot(0, form, [form] { form->cmd[4]->click(); });  // 航空法規 again
        });
        // The result form is closed by Escape or by close(), again posted so it runs once the form
        // is up.
        connect(&run.application, &app::Application::result_form_shown, this, [escape](practice::ResultForm* form) {
            QTimer::singleShot(0, form, [form, escape] {
                if (escape) {
                    QTest::keyClick(form, Qt::Key_Escape);
                } else {
                    form->close();
                }
            });
        });
        run.answer_right();  // the redo pass ends without a wrong answer
        QVERIFY(chooser_shown);
        // The whole subject again, not an empty redo pass.
        QCOMPARE(w->lbl[7]->text(), QString("1/3"));
        QVERIFY(w->cmd[6]->isVisible() && w->cmd[6]->isEnabled());
        QVERIFY(!w->lbl[8]->isVisible());
        w->cmd[6]->click();
        QCOMPARE(w->lbl[7]->text(), QString("1/3"));
        QCOMPARE(run.shown_number(), 2);
    }

    // A stored text longer than the editor takes (10,000 markers) shows its first part and says
    // that the rest is left out, rather than freezing the window while it lays it all out.
    void a_text_too_long_to_show_is_cut_with_a_note() {
        // 10000 three-character markers make 30000 characters. Only the first max_question_length
        // of them are shown, followed by the note, while the pass keeps the full text.
        const QString markers = QString("(ア)").repeated(10000);
        PracticeRun run(bank_where([&](data::BankSubject& s) { s.questions[0].text = markers; }));
        PracticeWindow* w = run.choose(law);
        const QString shown = w->txt->toPlainText();
        QCOMPARE(shown, markers.left(practice::max_question_length) + practice::cut_text_note);
        QCOMPARE(w->pass()->current().text, markers);  // the question itself is untouched
    }

    // The same for a choice: one stored at a megabyte shows its first part and the note, the
    // others as they are, and the question keeps the whole choice.
    void a_choice_too_long_to_show_is_cut_with_a_note() {
        // Five characters repeated 210000 times give 1,050,000 characters, just over 1 << 20. Only
        // choice 2 is cut; choice 1 is shown as stored and the pass keeps the whole choice.
        const QString huge = QString("長い選択肢").repeated(210000);
        PracticeRun run(bank_where([&](data::BankSubject& s) { s.questions[0].choices[1] = huge; }));
        PracticeWindow* w = run.choose(law);
        QCOMPARE(run.shown_number(), 1);
        QCOMPARE(w->lbl[2]->text(), huge.left(practice::max_choice_length) + practice::cut_choice_note);
        QCOMPARE(w->lbl[1]->text(), w->pass()->current().choices[1]);
        QCOMPARE(w->pass()->current().choices[2], huge);
    }

    // A subject without questions: nothing can be answered or skipped, by mouse, keyboard or an
    // assistive action, and nothing fails.
    void an_empty_pass_offers_nothing_to_press() {
        // With no questions, progress reads 1/0 and the note says there is nothing to set. Buttons
        // 1..6 are hidden and disabled, and their accessible press action, S and 1 change nothing.
        // Choosing another subject from the menu (answer 0) brings back five questions and the
        // controls.
        PracticeRun run(bank_where([](data::BankSubject& s) { s.questions.clear(); }));
        PracticeWindow* w = run.choose(law);
        QCOMPARE(w->lbl[7]->text(), QString("1/0"));
        QVERIFY(w->lbl[8]->isVisible());
        QCOMPARE(w->lbl[8]->text(), QString("出題する問題がありません"));
        for (int k = 1; k <= 6; ++k) {
            QVERIFY2(!w->cmd[k]->isVisible() && !w->cmd[k]->isEnabled(), qPrintable(QString::number(k)));
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w->cmd[k]);
            QVERIFY(button->state().disabled);
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QTest::keyClick(w, Qt::Key_S);
        QTest::keyClick(w, Qt::Key_1);
        QVERIFY(w->isVisible());
        QCOMPARE(w->lbl[7]->text(), QString("1/0"));
        // Another subject from the menu brings the controls back.
        run.on_subject_form(0);
        w->menu_subject->trigger();
        QCOMPARE(w->lbl[7]->text(), QString("1/5"));
        QVERIFY(w->cmd[6]->isVisible() && w->cmd[6]->isEnabled());
        QVERIFY(!w->lbl[8]->isVisible());
        QVERIFY(w->cmd[1]->isEnabled());
    }

    // A question stored without a usable answer says so and can be skipped, and in the skip phase
    // left: the pass still ends, counting it as not answered.
    void a_question_without_a_usable_answer_can_be_passed_data() {
        // The key of question 2 is stored as 0, 6, text, null, or 5 with choice 5 emptied, so it
        // has only four choices.
        QTest::addColumn<QString>("stored");
        QTest::newRow("0") << "0";
        QTest::newRow("6") << "6";
        QTest::newRow("text") << "'three'";
        QTest::newRow("NULL") << "null";
        QTest::newRow("5 of 4 choices") << "5";
    }
    void a_question_without_a_usable_answer_can_be_passed() {
        QFETCH(QString, stored);
        PracticeRun run(sample_bank(3));
        run_sql(run, "update 航空法規 set 正解 = " + stored + " where 番号 = 2");
        // Only the last row also nulls column "5" of question 2, giving it four choices.
        if (QTest::currentDataTag() == QString("5 of 4 choices")) {
            run_sql(run, "update 航空法規 set \"5\" = null where 番号 = 2");
        }
        // Question 2 shows the note with its choice buttons disabled but the skip button usable.
        // After a skip and an answer to 3, the skip phase brings 2 back with the skip button still
        // shown.
        PracticeWindow* w = run.choose(law);
        run.answer_right();
        QCOMPARE(run.shown_number(), 2);
        QVERIFY(w->note->isVisible());
        QVERIFY(w->note->text().startsWith("正解が登録されていないため回答できません"));
        for (int k = 1; k <= 5; ++k) {
            QVERIFY(!w->cmd[k]->isEnabled());
        }
        QVERIFY(w->cmd[6]->isVisible() && w->cmd[6]->isEnabled());
        w->cmd[6]->click();
        QVERIFY(!w->note->isVisible());
        QCOMPARE(run.shown_number(), 3);
        run.answer_right();
        // The skip phase brings it back, and the skip button with it.
        QCOMPARE(run.shown_number(), 2);
        QVERIFY(w->note->isVisible());
        QVERIFY(w->cmd[6]->isVisible() && w->cmd[6]->isEnabled());
        ResultSeen seen;
        run.on_result(1, &seen);
        run.on_subject_form(-1);
        // The result and chooser answers are queued, then S passes question 2 in the skip phase,
        // ending the pass. The counts are 3 questions, 2 right and 1 not answered, 2 of 3 rounding
        // to 67 %. The chooser's -1 starts a new run at 1/3 with clear marks.
        QTest::keyClick(w, Qt::Key_S);
        QCOMPARE(seen.values, (QStringList{"3", "2", "1", "67 ％"}));
        QCOMPARE(run.marks(law)[2].first, false);  // a new run starts from clear marks
        QCOMPARE(w->lbl[7]->text(), QString("1/3"));
    }

    // Moving over button 3 gives it the on colour. Moving over the question text keeps it. Moving
    // over a choice label returns it to the off colour and leaves the theme's hovered_button at
    // 10.
    void hover_over_main_buttons_and_labels() {
        PracticeRun run;
        PracticeWindow* w = run.choose(law);
        const QColor on = ui::colour_from_text(run.theme.button_on_colour);
        const QColor off = ui::colour_from_text(run.theme.button_off_colour);
        move_over(w->cmd[3]);
        QCOMPARE(w->cmd[3]->back_colour(), on);
        move_over(w->txt->viewport());  // the text keeps the highlight
        QCOMPARE(w->cmd[3]->back_colour(), on);
        move_over(w->lbl[1]);  // a label clears it
        QCOMPARE(w->cmd[3]->back_colour(), off);
        QCOMPARE(run.theme.hovered_button, 10);
    }
};

// QTEST_MAIN creates a full QApplication, which these window tests need.
QTEST_MAIN(TestPracticeWindow)
#include "test_practice_window.moc"
