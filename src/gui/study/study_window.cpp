/*
 * The study-record dialog. It holds a summary table with one row per subject, a desired-retention
 * spin box, a daily chart, the weak-question and mock-paper lists for the chosen subject, and
 * command buttons. The constructor reads everything inside one transaction: load_figures replays
 * each subject into records_ and readiness_, whose indices match the summary rows, then
 * choose_subject sets chosen_ and show_chosen redraws the chart and both lists. A change of
 * summary row calls choose_subject; a change of retention saves it and refills only the due-review
 * cells. The practise buttons set weak_pass_ and close, and clearing deletes the record and then
 * reloads everything.
 */
#include "gui/study/study_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>

#include "core/app/app_context.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/exam/paper_results.h"
#include "core/exam/paper_settings.h"
#include "core/common/markup.h"
#include "core/study/bookmarks.h"
#include "core/study/record_summary.h"
#include "core/study/review_schedule.h"
#include "gui/study/question_review.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"

namespace study {

namespace {

// Indices into cmd, matching the order of captions in build_controls.
enum Button { practise_button = 0, clear_button = 1, close_button = 2, bookmark_button = 3 };
// Summary columns filled apart from the first six, which hold the subject and its figures.
enum SummaryColumn { due_today_column = 6, due_week_column = 7, expected_column = 8, pass_column = 9, bookmark_column = 10 };
// How far ahead 学習記録 counts the questions coming due.
constexpr int review_days_ahead = 7;

// The weak list's column of the wrong choice picked most often.
constexpr int usual_choice_column = 5;
// Where a weak question's row keeps the question's identity.
constexpr int question_id_role = Qt::UserRole;

// nullopt shows a dash; 85 gives "85 ％".
QString rate_text(const std::optional<int>& rate) { return rate ? QString::number(*rate) + " ％" : QString("－"); }

// Selectable and enabled but not editable. Numbers are right-aligned unless told otherwise.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(alignment);
    return item;
}

// An empty, read-only table that selects whole single rows, with the same accessible name as its
// object name. Callers set its row count and resize modes.
QTableWidget* make_table(const QStringList& headings, const QString& name, QWidget* parent) {
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(name);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);  // Tab moves on to the next control
    table->setWordWrap(false);           // one line a row; a long cell ends in an ellipsis
    table->setMouseTracking(true);
    return table;
}

}  // namespace

// today_ is fixed for the window's life, so every count, due day and chart day is taken from the
// same date.
StudyWindow::StudyWindow(app::AppContext& context, const QString& current_subject, const QDate& today,
                         QWidget* parent)
    : QDialog(parent), context_(context), current_subject_(current_subject), today_(today) {
    setObjectName("study");
    setWindowTitle(" 学習記録");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);
    QFont font(ui::proportional_font);
    font.setPointSizeF(10.5);
    setFont(font);
    build_controls();
    apply_theme();
    {
        // Everything shown is read in one read transaction: one lock, one look at the file.
        data::Transaction reading(*context_.db_connection);
        load_figures();
        // A current subject that is not a subject table falls back to the first subject on the
        // form.
        choose_subject(data::is_subject_table(current_subject_) ? current_subject_
                                                                       : data::subject_tables_on_form()[0]);
        reading.commit();
    }
}

void StudyWindow::build_controls() {
    // Wide enough for both lists side by side without scrolling sideways.
    setMinimumWidth(ui::twips(14400));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::twips(240), ui::twips(240), ui::twips(240), ui::twips(240));
    layout->setSpacing(ui::twips(120));

    // Two-line headings, so that ten columns fit the window's width.
    summary = make_table({"科目", "問題数", "解答した\n問題", "最新の解答\nが正解", "正解率\n（7日間）", "正解率\n（30日間）",
                          "復習\n（今日）", "復習\n（7日以内）", "予想得点", "合格見込み", "★"},
                         "科目ごとの記録", this);
    summary->setRowCount(int(data::subject_tables_on_form().size()));
    summary->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // choose_subject sets chosen_ before it moves the current cell. When that move fires this
    // signal, the check sees chosen_ already matching and does not call choose_subject a second
    // time.
    connect(summary, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0 && row < int(records_.size()) && records_[size_t(row)].subject() != chosen_) {
            choose_subject(records_[size_t(row)].subject());
        }
    });
    layout->addWidget(summary);

    // The desired retention for the reviews, and how well the forecasts would have done.
    auto* review_row = new QHBoxLayout;
    review_row->setSpacing(ui::twips(120));
    retention_caption = new QLabel("目標記憶率", this);
    retention_caption->setObjectName("retention_caption");
    retention = new QSpinBox(this);
    retention->setObjectName("retention");
    // Range in whole percent, rounded from DesiredRetention's limits.
    retention->setRange(int(std::lround(DesiredRetention::lowest * 100)), int(std::lround(DesiredRetention::highest * 100)));
    retention->setSuffix(" ％");
    retention->setAccessibleName("目標記憶率");
    retention->setAccessibleDescription("思い出せる確率がこの値を下回った問題が復習の対象になります");
    retention->setToolTip(retention->accessibleDescription());
    retention_caption->setBuddy(retention);
    // Typed, stepped by key or set by assistive technology: every change is kept.
    connect(retention, &QSpinBox::valueChanged, this, &StudyWindow::retention_changed);
    calibration = new QLabel(this);
    calibration->setObjectName("calibration");
    calibration->setTextFormat(Qt::PlainText);
    calibration->setWordWrap(true);
    calibration->setFocusPolicy(Qt::TabFocus);  // a screen reader reaches the figures by Tab
    review_row->addWidget(retention_caption);
    review_row->addWidget(retention);
    review_row->addSpacing(ui::twips(240));
    review_row->addWidget(calibration, 1);
    layout->addLayout(review_row);

    chart = new QChartView(this);
    chart->setObjectName("chart");
    chart->setAccessibleName("日ごとの正解率と解答数のグラフ");
    chart->setRenderHint(QPainter::Antialiasing);
    chart->setMinimumSize(ui::twips(10800), ui::twips(4050));
    chart->setMouseTracking(true);
    // The chart has nothing to do by keyboard (its name says what it shows): Tab passes it by.
    chart->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(chart, 1);

    // The weakest questions and, beside them, the mock papers sat on the subject: the papers as
    // wide as their columns, the questions' text the rest. Low enough for a 1024 × 768 screen.
    auto* lists = new QHBoxLayout;
    lists->setSpacing(ui::twips(240));
    auto* weak_column = new QVBoxLayout;
    weak_caption = new QLabel(this);
    weak_caption->setObjectName("weak_caption");
    weak_caption->setTextFormat(Qt::PlainText);
    weak_column->addWidget(weak_caption);
    // Two-line headings, so that the question column keeps its width.
    weak_list = make_table({"例題\n番号", "問題", "解答\n回数", "不正解\n回数", "最後の解答", "多い\n誤答"}, "苦手な問題",
                           this);
    weak_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    weak_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    weak_list->setMinimumHeight(ui::twips(1800));
    weak_caption->setBuddy(weak_list);
    // Double-click or Enter on a weak question shows it with its right answer.
    weak_list->setAccessibleDescription("ダブルクリックまたは Enter で問題と正解を表示");
    // Fires for any cell. review_weak reads the question's id from column 0 of that row.
    connect(weak_list, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) { review_weak(item->row()); });
    weak_column->addWidget(weak_list);
    lists->addLayout(weak_column, 1);
    auto* paper_column = new QVBoxLayout;
    paper_caption = new QLabel(this);
    paper_caption->setObjectName("paper_caption");
    paper_caption->setTextFormat(Qt::PlainText);
    paper_column->addWidget(paper_caption);
    paper_list = make_table({"実施日時", "得点", "合否", "所要時間"}, "模擬試験の成績", this);
    paper_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Never narrower than its columns, a scroll bar's width included, so that no column is cut.
    paper_list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    paper_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    paper_list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    paper_caption->setBuddy(paper_list);
    paper_column->addWidget(paper_list);
    lists->addLayout(paper_column, 0);
    layout->addLayout(lists);

    // Given the buttons, the variable that holds the hovered index (no_button when none) and two
    // colour look-ups that read the settings on each call.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, hovered_, no_button, [this] { return ui::colour_from_text(context_.settings().text(data::field::button_on)); },
        [this] { return ui::colour_from_text(context_.settings().text(data::field::button_off)); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);
    auto* buttons = new QHBoxLayout;
    const QStringList captions{"苦手な問題を練習", "記録を消去", "閉じる", "★の問題を練習"};
    for (int i = 0; i < int(captions.size()); ++i) {
        auto* button = new ui::ColourButton(captions[i], this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setAccessibleName(captions[i]);
        button->setMinimumSize(ui::twips(2400), ui::twips(495));
        hover_watcher_->watch(button, i);
        cmd.add(i, button);
    }
    // The two passes side by side, then clearing; closing at the far end.
    for (int i : {int(practise_button), int(bookmark_button), int(clear_button)}) {
        buttons->addWidget(cmd[i]);
    }
    buttons->addStretch(1);
    buttons->addWidget(cmd[close_button]);
    // Each button's index is passed to cmd_click.
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });
    layout->addLayout(buttons);
    setTabOrder(summary, retention);
    setTabOrder(retention, calibration);
    setTabOrder(calibration, weak_list);
    setTabOrder(weak_list, paper_list);
    setTabOrder(paper_list, cmd[practise_button]);
    setTabOrder(cmd[practise_button], cmd[bookmark_button]);
    setTabOrder(cmd[bookmark_button], cmd[clear_button]);
    setTabOrder(cmd[clear_button], cmd[close_button]);
}

// Must run after build_controls, because it resets hover_, which is made there.
void StudyWindow::apply_theme() {
    data::Recordset& settings = context_.settings();
    const QColor screen = ui::colour_from_value(settings.value(data::field::screen_colour).toLongLong());
    const QColor text = ui::colour_from_value(settings.value(data::field::question_colour).toLongLong());
    ui::set_back_colour(this, screen);
    ui::set_text_colour(this, text);
    ui::set_text_colour(weak_caption, text);
    ui::set_text_colour(paper_caption, text);
    ui::set_text_colour(retention_caption, text);
    ui::set_text_colour(calibration, text);
    hover_->reset();
}

// For each subject, replays the record once as of today, keeping SubjectRecord and Readiness at
// the summary row's index, and fills that row: the ★ count, the forecast cells with thin_note as
// tooltip, and the six figure cells. It then fixes the summary's height to its rows, sets the
// retention without saving it and fills the due columns.
void StudyWindow::load_figures() {
    records_.clear();
    readiness_.clear();
    const auto& subjects = data::subject_tables_on_form();
    const MemoryModel model;
    for (size_t row = 0; row < subjects.size(); ++row) {
        // One reading of the record gives both the figures and the forecasts.
        const SubjectReplay replay =
            replay_record(*context_.db_connection, subjects[row], today_.toJulianDay(), model);
        records_.push_back(SubjectRecord::from(replay, subjects[row]));
        const exam::PaperSettings paper = exam::read_paper_settings(*context_.db_connection, subjects[row]);
        // The forecast is assessed against the subject's paper question count and pass mark, over
        // chart_days days.
        readiness_.push_back(assess(replay, {paper.question_count, paper.pass_mark}, today_.toJulianDay(), chart_days));
        summary->setItem(int(row), bookmark_column,
                         cell(QString::number(bookmarked_questions(*context_.db_connection, subjects[row]).size())));
        const ReadinessTexts texts = readiness_texts(readiness_.back());
        for (const auto& [column, text] : {std::pair{expected_column, texts.expected_score},
                                           std::pair{pass_column, texts.pass_chance}}) {
            QTableWidgetItem* item = cell(text);
            item->setToolTip(texts.thin_note);
            summary->setItem(int(row), column, item);
        }
        const SubjectFigures f = records_.back().figures(today_);
        const QStringList values{subjects[row],          QString::number(f.questions), QString::number(f.answered),
                                 QString::number(f.latest_right), rate_text(f.rate_7), rate_text(f.rate_30)};
        for (int column = 0; column < int(values.size()); ++column) {
            summary->setItem(int(row), column,
                             cell(values[column], column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                             : Qt::AlignRight | Qt::AlignVCenter));
        }
    }
    summary->resizeRowsToContents();
    // The header plus two frame widths plus every row. A 40-pixel header, a 1-pixel frame and five
    // rows of 24 give 40 + 2 + 120 = 162 pixels, so the table never needs to scroll.
    int height = summary->horizontalHeader()->sizeHint().height() + 2 * summary->frameWidth();
    for (int row = 0; row < summary->rowCount(); ++row) {
        height += summary->rowHeight(row);
    }
    summary->setFixedHeight(height);
    // The blocker keeps setValue from calling retention_changed, which would save the value just
    // read.
    const QSignalBlocker quiet(retention);
    retention->setValue(int(std::lround(read_desired_retention(*context_.db_connection) * 100)));
    fill_review_cells();
}

// Only these two columns depend on the desired retention, so a retention change refills just them.
void StudyWindow::fill_review_cells() {
    const double desired = retention->value() / 100.0;
    const qint64 today = today_.toJulianDay();
    for (size_t row = 0; row < readiness_.size(); ++row) {
        // Asked for today plus the seven days ahead. front() fills the 今日 column and back() the
        // 7日以内 column.
        const std::vector<int> due = due_by_day(readiness_[row].memories, today, review_days_ahead + 1, desired);
        summary->setItem(int(row), due_today_column, cell(QString::number(due.front())));
        summary->setItem(int(row), due_week_column, cell(QString::number(due.back())));
    }
}

// A failed save is reported, but the cells still follow the new value.
void StudyWindow::retention_changed(int percent) {
    try {
        save_desired_retention(*context_.db_connection, percent / 100.0);
    } catch (const data::DataError&) {
        ui::inform(this, "目標記憶率を保存できませんでした  ");
    }
    fill_review_cells();
}

// chosen_ is set before setCurrentCell so that the summary's signal sees the subject already
// chosen.
void StudyWindow::choose_subject(const QString& subject) {
    chosen_ = subject;
    for (size_t row = 0; row < records_.size(); ++row) {
        if (records_[row].subject() == subject && summary->currentRow() != int(row)) {
            summary->setCurrentCell(int(row), 0);
        }
    }
    show_chosen();
}

// Finds the subject's row by name. The paper list is read from the database by chosen_ on each
// call.
void StudyWindow::show_chosen() {
    for (size_t row = 0; row < records_.size(); ++row) {
        if (records_[row].subject() == chosen_) {
            draw_chart(records_[row], readiness_[row]);
            fill_weak_list(records_[row]);
            calibration->setText("【" + chosen_ + "】" + readiness_texts(readiness_[row]).calibration);
            calibration->setAccessibleName(calibration->text());
        }
    }
    fill_paper_list();
}

// Builds a new chart on each call for the chart_days days ending today. The bars use the
// right-hand count axis, and the lines use the left-hand 0–100 axis.
void StudyWindow::draw_chart(const SubjectRecord& record, const Readiness& readiness) {
    // If chart_days were 30, first would be 29 days before today, giving 30 days counting both
    // ends.
    const QDate first = today_.addDays(1 - chart_days);
    const std::vector<DayFigures> days = record.daily(first, today_);
    const QColor text = ui::colour_from_value(context_.settings().value(data::field::question_colour).toLongLong());
    const QColor screen = ui::colour_from_value(context_.settings().value(data::field::screen_colour).toLongLong());

    auto* counts = new QBarSet("解答数");
    counts->setColor(QColor(120, 170, 220));
    // The forecast only once the record says enough, and the days before the first answer
    // say nothing either.
    auto* expected = new QLineSeries;
    expected->setName("予想得点");
    expected->setColor(QColor(40, 140, 60));
    QStringList labels;
    int most = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        *counts << days[i].answered;
        most = std::max(most, days[i].answered);
        labels << days[i].day.toString("M/d");
        // Forecast points appear only when readiness is not thin, and only for the days
        // expected_by_day covers. Point i is placed at category i.
        if (!readiness.thin() && i < readiness.expected_by_day.size()) {
            expected->append(double(i), readiness.expected_by_day[i]);
        }
    }
    // One rate line per run of days with answers, so that a day without any leaves the line
    // open instead of joining its neighbours; the legend names the first only. An empty first
    // line keeps the legend's entry when there is no rate at all.
    std::vector<std::vector<RatePoint>> runs = rate_runs(days);
    if (runs.empty()) {
        runs.emplace_back();
    }
    std::vector<QLineSeries*> rate_lines;
    for (const std::vector<RatePoint>& run : runs) {
        auto* line = new QLineSeries;
        line->setName("正解率");
        line->setPointsVisible(true);
        line->setColor(QColor(200, 40, 40));
        for (const RatePoint& p : run) {
            line->append(double(p.index), p.rate);
        }
        rate_lines.push_back(line);
    }
    auto* bars = new QBarSeries;
    bars->append(counts);

    auto* c = new QChart;
    c->setTitle("【" + record.subject() + "】 日ごとの正解率・予想得点と解答数（" + QString::number(chart_days) + "日間）");
    QFont title_font(ui::proportional_font);
    title_font.setPointSizeF(11);
    title_font.setBold(true);
    c->setTitleFont(title_font);
    c->setTitleBrush(text);
    c->setBackgroundBrush(screen);
    // The plot gets the room the chart's wide default margins would take.
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setMargins(QMargins(ui::twips(60), ui::twips(60), ui::twips(60), ui::twips(60)));
    c->legend()->setAlignment(Qt::AlignBottom);
    c->legend()->setFont(QFont(ui::proportional_font, 9));
    c->legend()->setLabelColor(text);
    c->addSeries(bars);
    for (QLineSeries* line : rate_lines) {
        c->addSeries(line);
    }
    c->addSeries(expected);
    // Hides the legend entries of every rate line after the first, so 正解率 is listed once.
    for (size_t i = 1; i < rate_lines.size(); ++i) {
        for (QLegendMarker* marker : c->legend()->markers(rate_lines[i])) {
            marker->setVisible(false);
        }
    }

    const QFont axis_font(ui::proportional_font, 8);
    auto* day_axis = new QBarCategoryAxis;
    day_axis->append(labels);
    day_axis->setTitleText("日付");
    auto* rate_axis = new QValueAxis;
    rate_axis->setRange(0, 100);
    rate_axis->setTickCount(6);
    rate_axis->setLabelFormat("%d");
    rate_axis->setTitleText("正解率（％）・予想得点");
    auto* count_axis = new QValueAxis;
    // The top is at least 10; otherwise it is most plus a tenth plus one. For example, most 45
    // gives 45 + 4 + 1 = 50, which applyNiceNumbers may then widen.
    count_axis->setRange(0, std::max(10, most + most / 10 + 1));
    count_axis->setLabelFormat("%d");
    count_axis->applyNiceNumbers();
    count_axis->setTitleText("解答数（問）");
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{day_axis, rate_axis, count_axis}) {
        axis->setLabelsFont(axis_font);
        axis->setTitleFont(axis_font);
        axis->setLabelsBrush(text);
        axis->setTitleBrush(text);
    }
    day_axis->setLabelsAngle(-90);
    c->addAxis(day_axis, Qt::AlignBottom);
    c->addAxis(rate_axis, Qt::AlignLeft);
    c->addAxis(count_axis, Qt::AlignRight);
    bars->attachAxis(day_axis);
    bars->attachAxis(count_axis);
    for (QLineSeries* line : rate_lines) {
        line->attachAxis(day_axis);
        line->attachAxis(rate_axis);
    }
    expected->attachAxis(day_axis);
    expected->attachAxis(rate_axis);

    // QChartView does not delete the chart it held, so the old one is deleted here, after the new
    // one is in place.
    QChart* old = chart->chart();
    chart->setChart(c);
    delete old;
}

// Fills up to weak_list_length rows. The caption and the 苦手な問題を練習 tooltip use weak_count, which
// can be larger.
void StudyWindow::fill_weak_list(const SubjectRecord& record) {
    const std::vector<WeakQuestion> weak = record.weakest(*context_.db_connection, weak_list_length);
    // The caption counts what 苦手な問題を練習 would drill, which the list shows in part when it
    // is long.
    const int total = record.weak_count();
    QString caption = "苦手な問題（最後の解答が不正解だった問題）";
    if (total == 0) {
        caption += "はありません";
    } else {
        // Total 25 with 20 shown gives ": 25問。不正解の多い順に 20問を表示".
        caption += QString(": %1問。不正解の多い順").arg(total);
        if (total > int(weak.size())) {
            caption += QString("に %1問を表示").arg(weak.size());
        }
    }
    weak_caption->setText(caption);
    const QString drill = total == 0 ? QString("練習する苦手な問題はありません")
                                     : QString("最後の解答が不正解だった %1問を練習します").arg(total);
    cmd[practise_button]->setToolTip(drill);
    cmd[practise_button]->setAccessibleDescription(drill);
    weak_list->setRowCount(int(weak.size()));
    for (size_t row = 0; row < weak.size(); ++row) {
        const WeakQuestion& q = weak[row];
        const QStringList values{q.example_number, q.text_start, QString::number(q.answered), QString::number(q.wrong),
                                 q.last_answered.toLocalTime().toString("yyyy/MM/dd HH:mm"),
                                 q.usual_wrong_choice == 0 ? QString("－") : QString::number(q.usual_wrong_choice)};
        for (int column = 0; column < int(values.size()); ++column) {
            weak_list->setItem(int(row), column,
                               cell(values[column], column == 1 ? Qt::AlignLeft | Qt::AlignVCenter
                                                               : Qt::AlignRight | Qt::AlignVCenter));
        }
        // The id is kept in column 0 for review_weak.
        weak_list->item(int(row), 0)->setData(question_id_role, q.id);
        // The number is the choice's as the question is shown from this list, in stored order.
        const QString usual = q.usual_wrong_choice == 0
                                  ? QString("まだ記録がありません")
                                  : QString("%1「%2」を%3回選んでいます")
                                        .arg(q.usual_wrong_choice)
                                        .arg(practice::cut_choice(q.usual_wrong_text))
                                        .arg(q.usual_wrong_times);
        weak_list->item(int(row), usual_choice_column)->setToolTip(usual);
        weak_list->item(int(row), usual_choice_column)->setData(Qt::AccessibleDescriptionRole, usual);
    }
    weak_list->resizeRowsToContents();
}

// Reads the chosen subject's paper history on each call and fills rows in the reverse of the order
// paper_history returns.
void StudyWindow::fill_paper_list() {
    std::vector<exam::PaperRecord> history;
    bool more = false;
    try {
        history = exam::paper_history(*context_.db_connection, chosen_);
        // Tells whether more papers are stored than were returned, so the caption can say the list
        // shows only the recent ones.
        more = exam::more_papers_than(*context_.db_connection, chosen_, int(history.size()));
    } catch (const data::DataError&) {
        // An unreadable history leaves the list empty; the rest of the window does not need it.
    }
    paper_caption->setText(history.empty() ? QString("模擬試験の成績はありません")
                           : more ? QString("模擬試験の成績（新しい順、最近の %1 回）").arg(history.size())
                                  : QString("模擬試験の成績（新しい順）"));
    paper_list->setRowCount(int(history.size()));
    int row = 0;
    for (auto r = history.rbegin(); r != history.rend(); ++r, ++row) {
        const QStringList values = exam::history_texts(*r);
        for (int column = 0; column < int(values.size()); ++column) {
            paper_list->setItem(row, column, cell(values[column]));
        }
    }
    paper_list->resizeRowsToContents();
}

void StudyWindow::mouseMoveEvent(QMouseEvent* event) {
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

// Any other index, which is close_button, closes the window.
void StudyWindow::cmd_click(int i) {
    switch (i) {
        case practise_button:
            practise_weak();
            break;
        case clear_button:
            clear_chosen_record();
            break;
        case bookmark_button:
            practise_bookmarked();
            break;
        default:
            close();
    }
}

// Uses chosen_'s record. With no weak ids it informs and stays open; otherwise weak_pass_ is set
// and the window closes with the request in it.
void StudyWindow::practise_weak() {
    for (const SubjectRecord& record : records_) {
        if (record.subject() != chosen_) {
            continue;
        }
        QSet<qint64> questions = record.weak_ids();
        if (questions.isEmpty()) {
            ui::inform(this, "【" + chosen_ + "】には練習する苦手な問題がありません  ");
            return;
        }
        weak_pass_ = WeakPassRequest{chosen_, std::move(questions)};
        close();
        return;
    }
}

// Reads the bookmarks fresh rather than using the count shown, and builds the request with its
// third member set to true, unlike practise_weak.
void StudyWindow::practise_bookmarked() {
    QSet<qint64> questions = bookmarked_questions(*context_.db_connection, chosen_);
    if (questions.isEmpty()) {
        ui::inform(this, "【" + chosen_ + "】には★の問題がありません  ");
        return;
    }
    weak_pass_ = WeakPassRequest{chosen_, std::move(questions), true};
    close();
}

// Shows the question modally over this window, then returns focus to the list.
void StudyWindow::review_weak(int row) {
    const QTableWidgetItem* item = weak_list->item(row, 0);
    if (!item) {
        return;
    }
    // A stack object, so the pointer emitted below is valid only until this method returns.
    QuestionReview review(context_, chosen_, item->data(question_id_role).toLongLong(), this);
    emit question_review_shown(&review);
    review.exec();
    weak_list->setFocus();
}

// Counts the answers and papers for the message and asks with No as the default. The paper
// checkbox is offered only when papers > 0. The record, and the papers when ticked, are cleared in
// one transaction; then everything is reloaded and the same subject is shown again.
void StudyWindow::clear_chosen_record() {
    data::Connection& connection = *context_.db_connection;
    const int answers = record_size(connection, chosen_);
    int papers = 0;
    try {
        papers = int(exam::paper_history(connection, chosen_).size());
    } catch (const data::DataError&) {
        // Results that cannot be read are not offered for clearing.
    }
    ui::Message question{clear_question_text(chosen_, answers, papers), ui::title_confirm, ui::MessageIcon::question,
                         ui::MessageButtons::yes_no};
    question.no_is_default = true;
    if (papers > 0) {
        question.check_caption = QString("模擬試験の成績（%1回分）も消去する").arg(papers);
    }
    if (ui::message_box(this, question) != ui::MessageAnswer::yes) {
        return;
    }
    {
        data::Transaction clearing(connection);
        clear_record(connection, chosen_);
        if (papers > 0 && question.checked) {
            exam::clear_paper_results(connection, chosen_);
        }
        clearing.commit();
    }
    // Kept so that the same subject is chosen again after load_figures rebuilds the rows.
    const QString subject = chosen_;
    load_figures();
    choose_subject(subject);
}

// With no papers the remaining-items sentence just ends. With papers it adds that their results
// are cleared only when the box below is ticked.
QString StudyWindow::clear_question_text(const QString& subject, int answers, int papers) {
    QString text = "【" + subject + "】の学習記録を消去しますか？\n\n";
    text += QString("消去するもの：この科目の解答の記録（%1件）。正解率、グラフ、苦手な問題は記録がない状態に戻ります。\n").arg(answers);
    text += "残るもの：問題と、ほかの科目の学習記録";
    if (papers > 0) {
        text += QString("。模擬試験の成績（%1回分）は、下の欄に印を付けたときだけ消去します。\n").arg(papers);
    } else {
        text += "。\n";
    }
    text += "\n消去した記録は元に戻せません。  ";
    return text;
}

}  // namespace study
