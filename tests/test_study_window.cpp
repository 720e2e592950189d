// 学習記録 from the practice window: answers reach the record as they are given, the window
// shows the figures, and its buttons start a weak-question pass or clear a subject's record.
#include <QAccessible>
#include <QBarSeries>
#include <QCheckBox>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSpinBox>
#include <QValueAxis>
#include <QtTest>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/exam/paper_results.h"
#include "gui/practice/practice_window.h"
#include "core/study/review_schedule.h"
#include "core/study/study_record.h"
#include "gui/question/question_view.h"
#include "gui/study/question_review.h"
#include "gui/study/study_window.h"
#include "gui/widgets/message_box.h"
#include "support/gui_helpers.h"
#include "support/practice_run.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"

using namespace testing_support;
using practice::PracticeWindow;
using study::StudyWindow;

namespace {
const QString law = QStringLiteral("航空法規");
const QString weather = QStringLiteral("航空気象");
const QDateTime start_time(QDate(2026, 3, 10), QTime(9, 0));

// Opens 学習記録 from the menu and runs `act` on it once it is up.
void with_study_window(PracticeRun& run, const std::function<void(StudyWindow*)>& act) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&run.application, &app::Application::study_window_shown, [=](StudyWindow* w) {
        QObject::disconnect(*connection);
        QTimer::singleShot(0, w, [w, act] { act(w); });
    });
    run.main()->menu_study->trigger();
}

// The identity of the law question with 例題番号 `example` (-1 when there is none).
qint64 law_id(data::Connection& c, int example) {
    data::Statement s = c.prepare("select " + data::quoted(data::field::question_id) + " from " + data::quoted(law) +
                                  " where " + data::quoted(data::field::example_number) + " = ?");
    s.bind(1, example);
    return s.step() ? s.column(0).toLongLong() : -1;
}

// A record of the law subject: 101 right at the latest, 102 wrong at the latest (twice wrong),
// 103 right; 104 and 105 never answered.
// The wrong choice 102 gets both times in the fixture.
constexpr int weak_choice = 4;

void write_fixture(PracticeRun& run) {
    auto c = data::Connection::open(run.folder.database(), test_password);
    auto id = [&](int example) { return law_id(*c, example); };
    using study::Outcome;
    const QDateTime t = start_time.addDays(-2);
    study::add_answer(*c, {id(101), law, t, Outcome::wrong, 3});
    study::add_answer(*c, {id(101), law, t.addDays(1), Outcome::right, 3});
    study::add_answer(*c, {id(102), law, t, Outcome::wrong, 3, weak_choice});
    study::add_answer(*c, {id(102), law, t.addDays(1), Outcome::wrong, 3, weak_choice});
    study::add_answer(*c, {id(103), law, t.addDays(1), Outcome::right, 3});
    study::add_answer(*c, {id(101), weather, t, Outcome::right, 3});
}

// Answers the `count` questions of the pass under way rightly and gives their 例題番号 in the
// order dealt; the result window and the subject form that follow take 航空法規 again.
QList<int> answer_through(PracticeRun& run, int count, const std::function<void()>& on_each = {}) {
    QList<int> shown;
    run.on_result(1);
    run.on_subject_form(4);
    for (int i = 0; i < count; ++i) {
        shown << run.session.question_rs->value(data::field::example_number).toInt();
        if (on_each) {
            on_each();
        }
        run.answer_right();
    }
    return shown;
}

QStringList row_texts(QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    }
    return texts;
}
}  // namespace

class TestStudyWindow : public QObject {
    Q_OBJECT

private slots:
    // The program's fonts, as it sets them up at start: the sizes depend on them.
    void initTestCase() { ui::install_font_substitutions(); }

    void answers_are_recorded_once_a_question_and_pass() {
        PracticeRun run;
        QDateTime now = start_time;
        run.context.now = [&] { return now; };
        run.choose(law);
        now = now.addSecs(7);
        run.answer_wrong();  // 101: wrong first, then right: one row, wrong
        now = now.addSecs(2);
        run.answer_right();
        now = now.addSecs(4);
        run.main()->cmd[6]->click();  // 102 skipped
        for (int i = 0; i < 3; ++i) {  // 103 to 105
            now = now.addSecs(5);
            run.answer_right();
        }
        QCOMPARE(run.shown_number(), 2);  // the skipped one comes round again
        run.on_result(1);
        run.on_subject_form(4);  // 航空法規 again: a new pass
        run.answer_right();      // 102 in the skip round: its skip row becomes right, no second row
        QCOMPARE(run.shown_number(), 1);
        now = now.addSecs(3);
        run.answer_right();  // the new pass records 101 again
        const QList<std::tuple<QString, int, int>> expected{
            {"101", 1, 7}, {"103", 0, 5}, {"104", 0, 5}, {"105", 0, 5}, {"102", 0, 4}, {"101", 0, 3}};
        QCOMPARE(run.study_rows(law), expected);

        run.main()->set_recording(false);
        run.main()->cmd[6]->click();
        QCOMPARE(run.study_rows(law).size(), expected.size());
        QCOMPARE(run.marks(law)[2].second, true);  // the mark itself is still written
    }

    void the_window_shows_the_figures_with_the_clock_stopped() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        // Two mock papers on the law subject, the later one passed.
        const exam::PaperRecord older{start_time.addDays(-2), law, 55, false, 1500, 20, 11};
        const exam::PaperRecord newer{start_time.addDays(-1), law, 80, true, 1800, 20, 16};
        exam::save_paper_result(*run.context.db_connection, older);
        exam::save_paper_result(*run.context.db_connection, newer);
        PracticeWindow* main = run.choose(law);
        bool clock_ran = true;
        QList<QStringList> paper_rows;
        int paper_rows_after_key = -1;
        QStringList law_row;
        QStringList weather_row;
        QStringList weak_row;
        QString weak_choice_note;
        int weak_rows = -1;
        QString title;
        QStringList axis_titles;
        QString chosen_after_key;
        QStringList unnamed;
        QColor hovered;
        QColor left;
        with_study_window(run, [&](StudyWindow* w) {
            move_over(w->cmd[0]);
            hovered = w->cmd[0]->back_colour();
            move_over(w);
            left = w->cmd[0]->back_colour();
            clock_ran = main->timer[0].isActive();
            law_row = row_texts(w->summary, 4);
            weather_row = row_texts(w->summary, 1);
            weak_rows = w->weak_list->rowCount();
            weak_row = row_texts(w->weak_list, 0);
            weak_choice_note = w->weak_list->item(0, 5)->data(Qt::AccessibleDescriptionRole).toString();
            for (int r = 0; r < w->paper_list->rowCount(); ++r) {
                paper_rows << row_texts(w->paper_list, r);
            }
            title = w->chart->chart()->title();
            for (QAbstractAxis* axis : w->chart->chart()->axes()) {
                axis_titles << axis->titleText();
            }
            auto spoken = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
            for (QWidget* child : w->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child) ||
                                     qobject_cast<QTableWidget*>(child) || qobject_cast<QChartView*>(child);
                if (control && child->isVisibleTo(w) && spoken(child).trimmed().isEmpty()) {
                    unnamed << child->metaObject()->className() + QString(" ") + child->objectName();
                }
            }
            QCOMPARE(spoken(w), QString(" 学習記録"));
            // The keyboard moves between subjects: up from 航空法規 is 航空通信.
            w->summary->setFocus();
            QTest::keyClick(w->summary, Qt::Key_Up);
            chosen_after_key = w->chosen_subject();
            paper_rows_after_key = w->paper_list->rowCount();
            w->cmd[2]->click();
        });
        QVERIFY(!clock_ran);
        QVERIFY(main->timer[0].isActive());
        QCOMPARE(law_row.mid(0, 6), (QStringList{law, "5", "3", "2", "40 ％", "40 ％"}));
        QCOMPARE(weather_row.mid(0, 6), (QStringList{weather, "5", "1", "1", "100 ％", "100 ％"}));
        // Due today and within a week as the schedule counts them; too few answers for a forecast.
        const std::vector<int> due = study::due_by_day(study::replay_subject(*run.context.db_connection, law),
                                                       start_time.date().toJulianDay(), 8, 0.9);
        QCOMPARE(law_row.mid(6), (QStringList{QString::number(due.front()), QString::number(due.back()), "記録不足",
                                              "記録不足", "0"}));
        QVERIFY(due.back() > 0);
        QCOMPARE(weak_rows, 1);
        QCOMPARE(weak_row, (QStringList{"102", "問題 2", "2", "2", start_time.addDays(-1).toString("yyyy/MM/dd HH:mm"),
                                        QString::number(weak_choice)}));
        QVERIFY2(weak_choice_note.startsWith(QString::number(weak_choice) + "「") && weak_choice_note.endsWith("」を2回選んでいます"),
                 qPrintable(weak_choice_note));
        QVERIFY2(title.contains(law) && title.contains("正解率") && title.contains("解答数"), qPrintable(title));
        axis_titles.sort();
        QCOMPARE(axis_titles, (QStringList{"日付", "正解率（％）・予想得点", "解答数（問）"}));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        QCOMPARE(hovered, ui::colour_from_text(run.context.settings().text(data::field::button_on)));
        QCOMPARE(left, ui::colour_from_text(run.context.settings().text(data::field::button_off)));
        QCOMPARE(chosen_after_key, QString("航空通信"));
        // The papers of the chosen subject, newest first; none on the other.
        QCOMPARE(paper_rows, (QList<QStringList>{exam::history_texts(newer), exam::history_texts(older)}));
        QCOMPARE(paper_rows[0], (QStringList{start_time.addDays(-1).toString("yyyy/MM/dd HH:mm"), "80点", "合格",
                                             "00:30:00"}));
        QCOMPARE(paper_rows_after_key, 0);
    }

    // However many papers a file keeps, the window lists the newest few hundred, newest first, and
    // says so; the rest stay in the file.
    void a_long_paper_history_lists_the_newest() {
        PracticeRun run;
        const int kept = 200000;
        {
            auto c = data::Connection::open(run.folder.database(), test_password);
            data::Transaction t(*c);
            // Scores 0..99 over and over, each paper a minute after the one before.
            c->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                    QString::number(kept) +
                    ") insert into 模擬試験結果 (実施日時, 科目, 得点, 合否, 所要時間, 問題数, 正解数) "
                    "select strftime('%Y-%m-%dT%H:%M:%S', '2020-01-01 00:00:00', '+' || i || ' minutes'), '" +
                    law + "', i % 100, 0, 60, 20, 0 from n");
            t.commit();
        }
        run.choose(law);
        int rows = -1;
        QString caption;
        QStringList newest;
        QStringList oldest_listed;
        with_study_window(run, [&](StudyWindow* w) {
            rows = w->paper_list->rowCount();
            caption = w->paper_caption->text();
            newest = row_texts(w->paper_list, 0);
            oldest_listed = row_texts(w->paper_list, rows - 1);
            w->cmd[2]->click();
        });
        QCOMPARE(rows, exam::listed_papers);
        QVERIFY2(caption.contains(QString("最近の %1 回").arg(exam::listed_papers)), qPrintable(caption));
        QCOMPARE(newest.value(1), QString("%1点").arg(kept % 100));
        QCOMPARE(oldest_listed.value(1), QString("%1点").arg((kept - exam::listed_papers + 1) % 100));
    }

    void chart_series_hold_the_last_thirty_days() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        {
            // One more answer, five days ago, with empty days on either side.
            auto c = data::Connection::open(run.folder.database(), test_password);
            QVERIFY(law_id(*c, 104) > 0);
            study::add_answer(*c, {law_id(*c, 104), law, start_time.addDays(-5), study::Outcome::right, 3});
        }
        run.choose(law);
        int bar_count = 0;
        qreal yesterday_count = -1;
        QList<QList<QPointF>> rate_lines;
        int rate_legend_entries = 0;
        int forecast_points = -1;
        with_study_window(run, [&](StudyWindow* w) {
            QChart* chart = w->chart->chart();
            for (QAbstractSeries* series : chart->series()) {
                if (auto* bars = qobject_cast<QBarSeries*>(series)) {
                    bar_count = int(bars->barSets()[0]->count());
                    yesterday_count = bars->barSets()[0]->at(StudyWindow::chart_days - 2);
                } else if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == "正解率") {
                    rate_lines << line->points();
                    for (QLegendMarker* marker : chart->legend()->markers(line)) {
                        rate_legend_entries += marker->isVisible() ? 1 : 0;
                    }
                } else if (line) {
                    forecast_points = int(line->count());
                }
            }
            w->close();
        });
        QCOMPARE(bar_count, StudyWindow::chart_days);
        QCOMPARE(yesterday_count, 3.0);
        // Only days with answers carry a rate: five days ago 1 of 1, two days ago 0 of 2,
        // yesterday 2 of 3. The line is open over the empty days between.
        const double today = StudyWindow::chart_days - 1;
        const QList<QList<QPointF>> expected{{{today - 5, 100}}, {{today - 2, 0}, {today - 1, 67}}};
        QCOMPARE(rate_lines, expected);
        QCOMPARE(rate_legend_entries, 1);
        QCOMPARE(forecast_points, 0);  // a thin record draws no forecast
    }

    void weak_pass_holds_exactly_the_weak_questions() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        PracticeWindow* main = run.choose(weather);
        main->cmd[6]->click();  // a mark left behind by the pass that is given up
        QString caption;
        QString drill;
        QStringList listed;
        with_study_window(run, [&](StudyWindow* w) {
            w->choose_subject(law);
            caption = w->weak_caption->text();
            drill = w->cmd[0]->accessibleDescription();
            for (int r = 0; r < w->weak_list->rowCount(); ++r) {
                listed << w->weak_list->item(r, 0)->text();
            }
            w->cmd[0]->click();
        });
        // The list, its caption and the pass agree: 102 alone was wrong at its latest answer;
        // 104 and 105, never answered, are no weak questions.
        QCOMPARE(listed, QStringList{"102"});
        QCOMPARE(caption, QString("苦手な問題（最後の解答が不正解だった問題）: 1問。不正解の多い順"));
        QCOMPARE(drill, QString("最後の解答が不正解だった 1問を練習します"));
        QCOMPARE(run.session.current_subject, law);
        QVERIFY(main->windowTitle().contains(law));
        QVERIFY(main->lbl[8]->isVisible());
        QCOMPARE(main->lbl[8]->text(), QString("苦手な問題を練習しています"));
        QCOMPARE(main->lbl[7]->text(), QString("1/1"));
        ResultSeen seen;
        run.on_result(1, &seen);
        run.on_subject_form(4);
        const int shown = run.session.question_rs->value(data::field::example_number).toInt();
        run.answer_wrong();
        run.answer_right();
        QCOMPARE(shown, 102);
        QCOMPARE(seen.values, (QStringList{"1", "0", "1", "0 ％"}));
        // The weak pass was recorded like any other.
        QCOMPARE(run.study_rows(law).size(), 5 + 1);
    }

    // A long weak list shows the most often wrong; its caption still counts every question the
    // pass would drill.
    void the_weak_caption_counts_the_whole_pass() {
        const int count = StudyWindow::weak_list_length + 4;
        PracticeRun run(sample_bank(count));
        run.context.now = [] { return start_time; };
        {
            auto c = data::Connection::open(run.folder.database(), test_password);
            data::Statement ids = c->prepare("select " + data::quoted(data::field::question_id) + " from " +
                                             data::quoted(law));
            while (ids.step()) {
                study::add_answer(*c, {ids.column(0).toLongLong(), law, start_time.addDays(-1), study::Outcome::wrong, 3});
            }
        }
        PracticeWindow* main = run.choose(law);
        QString caption;
        int rows = -1;
        with_study_window(run, [&](StudyWindow* w) {
            caption = w->weak_caption->text();
            rows = w->weak_list->rowCount();
            w->cmd[0]->click();
        });
        QCOMPARE(rows, StudyWindow::weak_list_length);
        QCOMPARE(caption, QString("苦手な問題（最後の解答が不正解だった問題）: %1問。不正解の多い順に %2問を表示")
                              .arg(count)
                              .arg(StudyWindow::weak_list_length));
        QCOMPARE(main->lbl[7]->text(), QString("1/%1").arg(count));
    }

    // 復習 deals exactly the questions the schedule finds due, most overdue first; a subject
    // with none due says so and the pass goes on.
    void the_review_pass_holds_the_due_questions_most_overdue_first() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        QList<int> due_examples;
        {
            auto c = data::Connection::open(run.folder.database(), test_password);
            // 104 missed five days ago: longer overdue than anything the fixture holds.
            QVERIFY(law_id(*c, 104) > 0);
            study::add_answer(*c, {law_id(*c, 104), law, start_time.addDays(-5), study::Outcome::wrong, 3});
            for (const study::DueQuestion& d : study::due_questions(study::replay_subject(*c, law),
                                                                    start_time.date().toJulianDay(), 0.9)) {
                data::Statement s = c->prepare("select " + data::quoted(data::field::example_number) + " from " +
                                               data::quoted(law) + " where " +
                                               data::quoted(data::field::question_id) + " = ?");
                s.bind(1, d.question_id);
                QVERIFY(s.step());
                due_examples << s.column(0).toInt();
            }
        }
        // 102 was wrong twice, 104 once and long ago; 101 was right at last and 103 right
        // yesterday, 105 never seen.
        QCOMPARE(due_examples, (QList<int>{104, 102}));

        PracticeWindow* main = run.choose(weather);
        main->menu_review->trigger();
        QCOMPARE(run.messages.shown().size(), 1);
        QCOMPARE(run.messages.shown()[0].text, QString("【航空気象】に復習の時期が来た問題はありません。"));
        QVERIFY(!main->lbl[8]->isVisible());

        run.session.current_subject = law;
        main->menu_review->trigger();
        QCOMPARE(main->lbl[8]->text(), QString("復習の時期が来た問題を練習しています"));
        QCOMPARE(main->lbl[7]->text(), QString("1/2"));
        QCOMPARE(answer_through(run, 2), due_examples);
        QCOMPARE(run.study_rows(law).size(), 6 + 2);
    }

    // ★ marks the question shown, by key B or by a screen reader's toggle as by a click; the mark
    // shows again with its question, 学習記録 counts it, and ★の問題を練習 drills exactly the marked.
    void bookmarks_are_marked_counted_and_drilled() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        PracticeWindow* main = run.choose(law);
        QVERIFY(main->bookmark->isEnabled());
        QVERIFY(!main->bookmark->isChecked());
        QTest::keyClick(main, Qt::Key_B);  // 101
        QVERIFY(main->bookmark->isChecked());
        run.answer_right();
        QVERIFY(!main->bookmark->isChecked());  // 102 is not marked
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(main->bookmark);
        QVERIFY(box && box->actionInterface());
        QVERIFY(box->text(QAccessible::Name).contains("B"));
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());  // 102
        QVERIFY(main->bookmark->isChecked());
        run.answer_right();
        QTest::keyClick(main, Qt::Key_B);  // 103 marked and unmarked again
        QTest::keyClick(main, Qt::Key_B);
        run.on_result(1);
        run.on_subject_form(4);
        run.answer_right();
        run.answer_right();
        // A new pass shows 101 marked.
        run.answer_right();
        QCOMPARE(run.shown_number(), 1);
        QVERIFY(main->bookmark->isChecked());

        QString count;
        with_study_window(run, [&](StudyWindow* w) {
            w->choose_subject(law);
            count = w->summary->item(4, 10)->text();
            w->cmd[3]->click();
        });
        QCOMPARE(count, QString("2"));
        QCOMPARE(main->lbl[8]->text(), QString("★の問題を練習しています"));
        QCOMPARE(main->lbl[7]->text(), QString("1/2"));
        int shown_marked = 0;
        QCOMPARE(answer_through(run, 2, [&] { shown_marked += main->bookmark->isChecked() ? 1 : 0; }),
                 (QList<int>{101, 102}));
        QCOMPARE(shown_marked, 2);
    }

    void an_empty_weak_set_says_so() {
        PracticeRun run(sample_bank(1));
        run.context.now = [] { return start_time; };
        PracticeWindow* main = run.choose(law);
        run.on_result(1);
        run.on_subject_form(4);
        run.answer_right();
        const QString progress = main->lbl[7]->text();
        bool still_open = false;
        with_study_window(run, [&](StudyWindow* w) {
            w->cmd[0]->click();
            still_open = w->isVisible();
            w->close();
        });
        QVERIFY(still_open);
        QCOMPARE(run.messages.shown().size(), 1);
        QCOMPARE(run.messages.shown()[0].text, QString("【航空法規】には練習する苦手な問題がありません  "));
        QVERIFY(!main->lbl[8]->isVisible());
        QCOMPARE(main->lbl[7]->text(), progress);
    }

    // On a 1024 × 768 screen the window fits with its title bar and a desktop panel, and at that
    // size the weak list's question column shows a useful part of each question.
    void the_window_fits_a_small_screen() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        exam::save_paper_result(*run.context.db_connection, {start_time.addDays(-1), law, 80, true, 1800, 20, 16});
        run.choose(law);
        QSize opened;
        QSize smallest;
        int question_column = 0;
        QStringList cut;
        with_study_window(run, [&](StudyWindow* w) {
            opened = w->size();
            smallest = w->minimumSizeHint().expandedTo(w->minimumSize());
            w->resize(smallest);
            QApplication::processEvents();
            question_column = w->weak_list->columnWidth(1);
            // Every column of the three lists in sight, none narrower than its heading.
            for (QTableWidget* table : {w->summary, w->paper_list, w->weak_list}) {
                QHeaderView* header = table->horizontalHeader();
                for (int c = 0; c < table->columnCount(); ++c) {
                    if (header->sectionViewportPosition(c) + header->sectionSize(c) > table->viewport()->width() ||
                        header->sectionSize(c) < header->sectionSizeHint(c)) {
                        cut << table->accessibleName() + ": " + table->horizontalHeaderItem(c)->text();
                    }
                }
            }
            w->close();
        });
        const QSize screen(1024, 768);
        const int title_bar_and_panel = 80;
        for (const QSize& size : {smallest, opened}) {
            QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height() - title_bar_and_panel,
                     qPrintable(QString("%1 × %2").arg(size.width()).arg(size.height())));
        }
        QFont font(ui::proportional_font);
        font.setPointSizeF(10.5);
        const int wide_character = QFontMetrics(font).horizontalAdvance(QChar(0x554F));  // 問
        QVERIFY2(question_column >= 24 * wide_character,
                 qPrintable(QString("%1 characters").arg(double(question_column) / wide_character)));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }

    // 記録を消去 says what goes and what stays and that it cannot be undone, starts on いいえ,
    // and takes the subject's paper results too only when asked to.
    void clearing_asks_first_and_touches_one_subject() {
        QFETCH(bool, yes);
        QFETCH(bool, papers_too);
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        exam::save_paper_result(*run.context.db_connection, {start_time.addDays(-1), law, 80, true, 1800, 20, 16});
        exam::save_paper_result(*run.context.db_connection, {start_time.addDays(-1), weather, 60, false, 1800, 20, 12});
        run.choose(law);
        run.messages.queue(yes ? ui::MessageAnswer::yes : ui::MessageAnswer::no);
        run.messages.queue_check(papers_too);
        QStringList law_row;
        int paper_rows = -1;
        with_study_window(run, [&](StudyWindow* w) {
            w->cmd[1]->click();
            law_row = row_texts(w->summary, 4);
            paper_rows = w->paper_list->rowCount();
            w->close();
        });
        QCOMPARE(run.messages.shown().size(), 1);
        const ui::Message& asked = run.messages.shown()[0];
        QVERIFY(asked.no_is_default);
        QCOMPARE(asked.text, StudyWindow::clear_question_text(law, 5, 1));
        for (const char* part : {"【航空法規】の学習記録を消去しますか？", "消去するもの", "解答の記録（5件）", "残るもの",
                                 "ほかの科目", "模擬試験の成績（1回分）", "元に戻せません"}) {
            QVERIFY2(asked.text.contains(QString::fromUtf8(part)), part);
        }
        QCOMPARE(asked.check_caption, QString("模擬試験の成績（1回分）も消去する"));
        QCOMPARE(run.study_rows(law).size(), yes ? 0 : 5);
        QCOMPARE(run.study_rows(weather).size(), 1);
        QCOMPARE(law_row[2], QString(yes ? "0" : "3"));
        const int papers_left = yes && papers_too ? 0 : 1;
        QCOMPARE(paper_rows, papers_left);
        auto c = data::Connection::open(run.folder.database(), test_password);
        QCOMPARE(int(exam::paper_history(*c, law).size()), papers_left);
        QCOMPARE(int(exam::paper_history(*c, weather).size()), 1);
    }
    void clearing_asks_first_and_touches_one_subject_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("papers_too");
        QTest::newRow("yes, record only") << true << false;
        QTest::newRow("yes, papers too") << true << true;
        QTest::newRow("no") << false << true;
    }

    void without_papers_clearing_offers_no_check_box() {
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        run.choose(law);
        with_study_window(run, [&](StudyWindow* w) {
            w->cmd[1]->click();
            w->close();
        });
        QCOMPARE(run.messages.shown().size(), 1);
        QVERIFY(run.messages.shown()[0].check_caption.isEmpty());
        QVERIFY(!run.messages.shown()[0].text.contains("模擬試験"));
        QVERIFY(run.messages.shown()[0].text.contains("元に戻せません"));
    }

    // A weak question opens, by Enter or a double-click, with its right answer marked.
    void weak_question_opens_with_its_right_answer() {
        QFETCH(bool, by_key);
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        run.choose(law);
        QString heading;
        QString right_answer;
        QColor right_back;
        QColor other_back;
        bool answerable = true;
        bool reviewed = false;
        with_study_window(run, [&](StudyWindow* w) {
            connect(w, &StudyWindow::question_review_shown, w, [&](study::QuestionReview* r) {
                QTimer::singleShot(0, r, [&, r] {
                    reviewed = r->found();
                    heading = r->heading->text();
                    right_answer = QAccessible::queryAccessibleInterface(r->answer_info)->text(QAccessible::Name);
                    right_back = r->view->label(3)->palette().color(QPalette::Window);
                    other_back = r->view->label(1)->palette().color(QPalette::Window);
                    answerable = r->view->button(3)->isEnabled();
                    QTest::keyClick(r->close_button, Qt::Key_Return);  // Enter closes it
                });
            });
            w->weak_list->setFocus();
            w->weak_list->setCurrentCell(0, 1);
            if (by_key) {
                QTest::keyClick(w->weak_list, Qt::Key_Return);
            } else {
                // As the window system reports a double click: press, release, press, the double
                // click itself, release.
                QWidget* viewport = w->weak_list->viewport();
                const QPoint at = w->weak_list->visualItemRect(w->weak_list->item(0, 1)).center();
                QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
                QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &twice);
                QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
            }
            w->close();
        });
        QVERIFY(reviewed);
        QVERIFY2(heading.contains("102"), qPrintable(heading));
        QCOMPARE(right_answer, QString("正解 3"));  // question 102 of the sample bank: choice 3 is right
        QCOMPARE(right_back, QColor(192, 255, 192));
        QCOMPARE(other_back, QColor(Qt::white));
        QVERIFY(!answerable);
    }
    void weak_question_opens_with_its_right_answer_data() {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("Enter") << true;
        QTest::newRow("double-click") << false;
    }

    // Tab goes round the window without stopping on the chart, which has nothing to offer the
    // keyboard; Enter presses the button that has it.
    void keyboard_walks_the_controls_and_presses_buttons() {
        QFETCH(int, button);
        PracticeRun run;
        run.context.now = [] { return start_time; };
        write_fixture(run);
        run.choose(law);
        QList<QWidget*> stops;
        QList<QWidget*> expected_stops;
        bool chart_focusable = true;
        bool still_open = true;
        with_study_window(run, [&](StudyWindow* w) {
            chart_focusable = w->chart->focusPolicy() != Qt::NoFocus;
            expected_stops = QList<QWidget*>{w->summary,    w->retention, w->calibration, w->weak_list,
                                             w->paper_list, w->cmd[0],    w->cmd[3],      w->cmd[1],
                                             w->cmd[2]};
            w->summary->setFocus();
            for (int i = 0; i < 10 && (stops.isEmpty() || w->focusWidget() != stops.first()); ++i) {
                stops << w->focusWidget();
                QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            }
            w->cmd[button]->setFocus();
            run.messages.queue(ui::MessageAnswer::no);
            QTest::keyClick(w->cmd[button], Qt::Key_Return);
            still_open = w->isVisible();
            if (still_open) {
                w->close();
            }
        });
        QVERIFY(!chart_focusable);
        QCOMPARE(stops, expected_stops);
        // 苦手な問題を練習 and 閉じる close the window; 記録を消去 asks first; ★の問題を練習 says there
        // is none marked.
        QCOMPARE(still_open, button == 1 || button == 3);
        QCOMPARE(run.messages.shown().size(), button == 1 || button == 3 ? 1 : 0);
    }
    void keyboard_walks_the_controls_and_presses_buttons_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("苦手な問題を練習") << 0;
        QTest::newRow("記録を消去") << 1;
        QTest::newRow("閉じる") << 2;
        QTest::newRow("★の問題を練習") << 3;
    }

    // The practice figure floats over every window: it goes while 学習記録 is up, and comes back.
    void the_practice_figure_leaves_the_record_uncovered() {
        auto bank = sample_bank(5);
        for (auto& subject : bank) {
            for (auto& q : subject.questions) {
                q.figure = picture_bytes("PNG", QSize(300, 200), Qt::blue);
            }
        }
        PracticeRun run(bank);
        run.context.now = [] { return start_time; };
        run.choose(law);
        QTRY_VERIFY(run.application.figure_window() != nullptr);
        bool figure_during = true;
        with_study_window(run, [&](StudyWindow* w) {
            figure_during = run.application.figure_window() != nullptr;
            w->cmd[2]->click();
        });
        QVERIFY(!figure_during);
        QTRY_VERIFY(run.application.figure_window() != nullptr);
    }
};

QTEST_MAIN(TestStudyWindow)
#include "test_study_window.moc"
