/*
 * Runs one mock exam for the session's current subject in a fixed-size dialog that stacks three
 * pages: a start page with the settings and past results, the paper page where questions are
 * answered, and a result page with score, review list and history. start_paper() deals questions
 * from bank_ into paper_ and starts a 100 ms timer that drives countdown_. finish() hands the
 * paper in once and saves the record, then switches to review, where the paper page shows verdicts
 * and explanations and grows taller. Every button lives in one control array, cmd, whose index
 * picks the action in cmd_click(). The flags asking_, reviewing_ and closing_ keep the timer, the
 * modal questions and Escape or close from acting against each other.
 */
#include "gui/exam/paper_window.h"
#include "core/exam/paper_deal.h"

#include <QCheckBox>
#include <algorithm>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/widgets/windows.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/exam/paper_bookmarks.h"
#include "core/exam/paper_results.h"
#include "gui/exam/paper_settings_dialog.h"
#include "core/common/elapsed_clock.h"
#include "core/common/progress.h"
#include "gui/question/question_view.h"
#include "core/common/question_draw.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/rich_text_box.h"
#include "gui/widgets/shapes.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/value_label.h"
#include "core/common/markup.h"
#include "core/practice/explanation.h"
#include "core/study/study_figures.h"

namespace exam {

namespace {
using ui::twips;
using ui::twips_rect;

// The question area sits right of the question list, laid out as in the practice window.
constexpr int area_left = 2700;
// Widths and heights here are in twips, turned into pixels through twips() and twips_rect().
constexpr int window_width = area_left + 11910;
constexpr int window_height = 8205;
// In review the window grows by the explanation under the question.
constexpr int explanation_top = 8040;
// The explanation block begins at explanation_top (8040) and its source line ends at 8040 + 1920 +
// 330 = 10290 twips, inside the review height of 8205 + 2340 = 10545.
constexpr int review_height = window_height + 2340;
// An explanation is longer than a question; beyond this it is cut with a note.
constexpr int max_explanation_shown = 10000;

const QColor dark_red(192, 0, 0);
const QColor right_back(192, 255, 192);
const QColor wrong_back(255, 192, 192);

// A row of 0 or less stands for no row and shows as a dash; row_text(3) gives "3".
QString row_text(int row) { return row > 0 ? QString::number(row) : QStringLiteral("－"); }

// Plain text keeps question text from being read as rich text. Mouse tracking lets a label get
// mouse moves without a button held.
void style_label(QLabel* label, const QRect& where, double points) {
    label->setTextFormat(Qt::PlainText);
    QFont font(ui::proportional_font);
    font.setPointSizeF(points);
    label->setFont(font);
    label->setGeometry(where);
    label->setMouseTracking(true);
}

QLabel* make_label(const QString& text, QWidget* parent, const QRect& where, double points = 11) {
    auto* label = new QLabel(text, parent);
    style_label(label, where, points);
    return label;
}

// A label showing a value (the score, the verdict, the time left), heard with its caption.
ui::ValueLabel* make_value_label(const QString& caption, QWidget* parent, const QRect& where, double points) {
    auto* label = new ui::ValueLabel(caption, parent);
    style_label(label, where, points);
    return label;
}

// A flat, single-level table: no root decoration, columns sized to their contents, and the last
// column stretched to the table's edge.
QTreeWidget* make_table(QWidget* parent, const QStringList& headings, const QString& name) {
    auto* table = new QTreeWidget(parent);
    table->setRootIsDecorated(false);
    table->setHeaderLabels(headings);
    table->setAccessibleName(name);
    table->header()->setAccessibleName(name + "の見出し");
    table->setFont(QFont(ui::proportional_font, 10));
    table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->header()->setStretchLastSection(true);
    return table;
}

// Whole hours show as hours, anything else as minutes: 120 gives 2時間, 90 gives 90分, and 0 gives
// 0時間.
QString minutes_text(int minutes) {
    if (minutes % 60 == 0) {
        return QString("%1時間").arg(minutes / 60);
    }
    return QString("%1分").arg(minutes);
}
}  // namespace

PaperWindow::PaperWindow(ui::Windows& application, QWidget* parent)
    : QDialog(parent), application_(application) {
    setObjectName("paper");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);
    // The size is fixed; only fit_to_page() changes it, when review shows the explanation.
    setFixedSize(twips(window_width), twips(window_height));
    app::AppContext& s = context();
    setWindowTitle(" 模擬試験 【" + application_.session().current_subject + "】");
    // Only what the deal needs is read now; a paper reads the questions it deals.
    bank_ = read_paper_bank(*s.db_connection, application_.session().current_subject);

    // Unlike the settings dialog, these lambdas look up the ON and OFF colours in the settings
    // each time they run.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, hovered_, no_button,
        [this] { return ui::colour_from_value(context().settings().value(data::field::button_on).toLongLong()); },
        [this] { return ui::colour_from_value(context().settings().value(data::field::button_off).toLongLong()); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);

    // Pages are added in the order start, paper, result. page() turns the current index straight
    // into a Page, so this order must match the Page values passed to setCurrentIndex.
    pages = new QStackedWidget(this);
    pages->setGeometry(rect());
    pages->addWidget(build_start_page());
    pages->addWidget(build_paper_page());
    pages->addWidget(build_result_page());
    // Every page change refits the window, so leaving the paper page in review shrinks it back.
    connect(pages, &QStackedWidget::currentChanged, this, [this] { fit_to_page(); });
    // This runs after all three pages are built, so it also names and watches the answer buttons
    // the question view added to cmd.
    cmd.for_each([this](int i, ui::ColourButton* b) {
        b->setObjectName(QString("cmd_%1").arg(i));
        hover_watcher_->watch(b, i);
    });
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });

    clock_timer.setObjectName("clock_timer");
    // The timer fires every 100 ms; clock_tick() redraws only when countdown_.tick() reports a
    // change.
    clock_timer.setInterval(100);
    connect(&clock_timer, &QTimer::timeout, this, [this] { clock_tick(); });
    apply_theme();
    // The start page is loaded last, after the pages and the theme exist.
    load_start_page();
}

// A figure window may still be reading rows from paper_rs_, so it is closed before the window
// goes.
PaperWindow::~PaperWindow() { close_figure(); }

app::AppContext& PaperWindow::context() { return application_.context(); }

PaperWindow::Page PaperWindow::page() const { return Page(pages->currentIndex()); }

int PaperWindow::bank_size() const { return int(bank_.dealable.size()); }

// Each surface is kept in surfaces_ so apply_theme() can colour it; a mouse move over it clears
// the button highlight.
ui::MoveSurface* PaperWindow::make_surface() {
    auto* surface = new ui::MoveSurface;
    surface->setAutoFillBackground(true);
    connect(surface, &ui::MoveSurface::mouse_moved, this, [this] { hover_->over_background(); });
    surfaces_.push_back(surface);
    return surface;
}

ui::ColourButton* PaperWindow::make_button(int index, const QString& caption, QWidget* parent, const QRect& where) {
    auto* button = new ui::ColourButton(caption, parent);
    button->setFont(QFont(ui::proportional_font, 11));
    button->setGeometry(where);
    button->setAccessibleName(caption.simplified());
    cmd.add(index, button);
    return button;
}

QWidget* PaperWindow::build_start_page() {
    ui::MoveSurface* page = make_surface();
    page->setObjectName("start_page");
    start_title = make_label(QString(), page, twips_rect(480, 300, 13000, 500), 16);
    start_title->setObjectName("start_title");
    start_info = make_label(QString(), page, twips_rect(480, 1000, 13000, 400), 12);
    start_info->setObjectName("start_info");
    start_note = make_label(QString(), page, twips_rect(480, 1450, 13000, 400), 12);
    start_note->setObjectName("start_note");
    ui::set_text_colour(start_note, dark_red);
    auto* rules = make_label("試験中は正解・不正解を表示しません。解答は「提出」するまで何度でも変えられます。\n"
                             "「提出」するか、残り時間がなくなると試験は終わり、得点と全問の解答が表示されます。",
                             page, twips_rect(480, 1950, 13500, 700), 10);
    rules->setObjectName("start_rules");
    auto* history_heading = make_label("これまでの成績", page, twips_rect(480, 2850, 4000, 330), 11);
    history_heading->setObjectName("start_history_heading");
    start_history = make_table(page, {"実施日時", "得点", "合否", "所要時間"}, "これまでの成績");
    start_history->setObjectName("start_history");
    start_history->setGeometry(twips_rect(480, 3240, 8400, 4500));
    make_button(start, "開  始", page, twips_rect(9600, 3240, 2700, 615));
    make_button(settings, "試験の設定", page, twips_rect(9600, 4080, 2700, 495));
    make_button(close_start, "閉じる", page, twips_rect(9600, 4800, 2700, 495));
    return page;
}

QWidget* PaperWindow::build_paper_page() {
    ui::MoveSurface* page = make_surface();
    page->setObjectName("paper_page");
    question_list = new QListWidget(page);
    question_list->setObjectName("question_list");
    question_list->setAccessibleName("問題一覧");
    question_list->setFont(QFont(ui::proportional_font, 10));
    question_list->setGeometry(twips_rect(240, 270, 2280, 7725));
    question_list->installEventFilter(this);  // its type-ahead search must not take the answer keys
    // Only a user's move reaches show_question(). show_question() itself moves the row under a
    // signal blocker, and the row != current_ test stops a redundant redraw.
    connect(question_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != current_ && paper_) {
            show_question(row);
        }
    });

    question_heading = make_label(QString(), page, twips_rect(area_left + 480, 270, 2400, 330), 11);
    question_heading->setObjectName("question_heading");
    question_heading->setAlignment(Qt::AlignCenter);
    review_flag = new QCheckBox("見直し", page);
    review_flag->setObjectName("review_flag");
    review_flag->setAccessibleName("見直し");
    review_flag->setFont(QFont(ui::proportional_font, 11));
    review_flag->setGeometry(twips_rect(area_left + 3120, 255, 1500, 360));
    review_flag->setToolTip(" 後で見直す問題に印を付けます ");
    // The flag changes only while sitting the paper and only when it differs from the stored one,
    // so the list is not refreshed for nothing.
    connect(review_flag, &QCheckBox::toggled, this, [this](bool on) {
        if (paper_ && !reviewing_ && paper_->question(current_).flagged != on) {
            paper_->set_flagged(current_, on);
            refresh_question_list();
        }
    });
    countdown_label = make_value_label("残り時間", page, twips_rect(area_left + 7800, 240, 3630, 400), 14);
    countdown_label->setObjectName("countdown_label");
    countdown_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The question view supplies the frame, the text box and the five choice labels and buttons.
    // cmd indices 1 to 5 belong to those answer buttons, which cmd_click() passes over.
    view_ = new practice::QuestionView(page, area_left, "choice_%1");
    shape_ = view_->frame();
    txt = view_->text_box();
    for (int k = 1; k <= 5; ++k) {
        choice.add(k, view_->label(k));
        cmd.add(k, view_->button(k));
    }
    connect(view_, &practice::QuestionView::choice_pressed, this,
            [this](int k) { answer_choice(k); });
    make_button(previous, "前の問題", page, twips_rect(area_left + 480, 7440, 1500, 495));
    make_button(next, "次の問題", page, twips_rect(area_left + 2100, 7440, 1500, 495));
    review_info = make_label(QString(), page, twips_rect(area_left + 3780, 7440, 4500, 495), 11);
    review_info->setObjectName("review_info");
    // 提出 and 結果に戻る share one rectangle; start_paper() and finish() show exactly one of them.
    make_button(hand_in, "提  出", page, twips_rect(area_left + 9600, 7440, 1830, 495));
    make_button(back_to_result, "結果に戻る", page, twips_rect(area_left + 9600, 7440, 1830, 495));
    txt->set_focus_target(cmd[next]);

    // Only in review, below the answers: the explanation and its source.
    explanation_heading = make_label(QString(), page, twips_rect(area_left + 480, explanation_top, 10945, 330), 11);
    explanation_heading->setObjectName("explanation_heading");
    explanation_box = new ui::RichTextBox(page);
    explanation_box->setObjectName("explanation_text");
    explanation_box->setAccessibleName("解説");
    explanation_box->setGeometry(twips_rect(area_left + 480, explanation_top + 360, 10945, 1500));
    explanation_box->set_focus_target(cmd[next]);
    source_label = make_label(QString(), page, twips_rect(area_left + 480, explanation_top + 1920, 10945, 330), 10);
    source_label->setObjectName("explanation_source");
    // The explanation widgets stay hidden until fit_to_page() shows them in review.
    for (QWidget* w : std::initializer_list<QWidget*>{explanation_heading, explanation_box, source_label}) {
        w->hide();
    }
    return page;
}

void PaperWindow::fit_to_page() {
    // The explanation shows only in review and only on the paper page.
    const bool explained = reviewing_ && page() == Page::paper;
    setFixedSize(twips(window_width), twips(explained ? review_height : window_height));
    pages->setGeometry(rect());
    for (QWidget* w : std::initializer_list<QWidget*>{explanation_heading, explanation_box, source_label}) {
        w->setVisible(explained);
    }
}

void PaperWindow::show_explanation(const PaperQuestion& q) {
    data::Recordset& settings = context().settings();
    const bool explained = !q.explanation.trimmed().isEmpty();
    // Beside the explanation, the wrong choice this trainee picks most often, by its row here.
    QString heading = "解説";
    // A question_id of 0 or less skips the lookup. row_of() maps the stored choice number to its
    // row on this paper, and a choice with no row is left out. E.g. usual 3 at row 1, picked 4
    // times, adds 1、4回 to the heading.
    if (q.question_id > 0) {
        const auto [usual, times] =
            study::usual_wrong_choice(*context().db_connection, application_.session().current_subject, q.question_id);
        if (usual > 0 && q.row_of(usual) > 0) {
            heading += QString("　（これまでに多い誤答：%1、%2回）").arg(q.row_of(usual)).arg(times);
        }
    }
    explanation_heading->setText(heading);
    explanation_heading->setAccessibleName(heading);
    // Blank or whitespace-only explanations show practice::no_explanation_note instead. The text
    // is cut at max_explanation_shown.
    practice::render_marked_text(explanation_box, explained ? q.explanation : practice::no_explanation_note, settings,
                                 max_explanation_shown);
    source_label->setText(q.source.trimmed().isEmpty() ? QString() : "根拠: " + q.source);
    source_label->setAccessibleName(source_label->text());
    // Both the box and its viewport take the screen colour.
    const QColor screen = ui::colour_from_value(settings.value(data::field::screen_colour).toLongLong());
    ui::set_back_colour(explanation_box, screen);
    ui::set_back_colour(explanation_box->viewport(), screen);
}

QWidget* PaperWindow::build_result_page() {
    ui::MoveSurface* page = make_surface();
    page->setObjectName("result_page");
    score_label = make_value_label("得点", page, twips_rect(480, 200, 3000, 800), 26);
    score_label->setObjectName("score_label");
    verdict_label = make_value_label("合否", page, twips_rect(3600, 200, 3000, 800), 26);
    verdict_label->setObjectName("verdict_label");
    detail_label = make_label(QString(), page, twips_rect(480, 1080, 13500, 400), 11);
    detail_label->setObjectName("detail_label");
    auto* review_heading = make_label("解答の見直し (ダブルクリックまたは Enter で問題を表示)", page,
                                      twips_rect(480, 1560, 8400, 330), 10);
    review_heading->setObjectName("review_heading");
    review_list = make_table(page, {"問", "解答", "正解", "正誤", "見直し", "問題"}, "解答の見直し");
    review_list->setObjectName("review_list");
    review_list->setGeometry(twips_rect(480, 1920, 8400, 5280));
    // itemActivated comes from a double-click or Enter. fill_review_list() adds one item per
    // question in paper order, so the item's index is the question's index.
    connect(review_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int i = review_list->indexOfTopLevelItem(item);
        if (i >= 0) {
            pages->setCurrentIndex(int(Page::paper));
            show_question(i);
        }
    });
    auto* history_heading = make_label("これまでの成績", page, twips_rect(9120, 1560, 5000, 330), 10);
    history_heading->setObjectName("result_history_heading");
    result_history = make_table(page, {"実施日時", "得点", "合否", "所要時間"}, "これまでの成績");
    result_history->setObjectName("result_history");
    result_history->setGeometry(twips_rect(9120, 1920, 5250, 5280));
    make_button(flagged_to_bookmarks, "見直しの問題を★に追加", page, twips_rect(480, 7440, 3600, 495));
    make_button(close_result, "閉じる", page, twips_rect(11670, 7440, 2700, 495));
    return page;
}

// Recolours only the direct child labels of each surface. start_note keeps its dark red, and the
// choice labels keep the backgrounds paint_rows() gives them.
void PaperWindow::apply_theme() {
    data::Recordset& settings = context().settings();
    const QColor screen = ui::colour_from_value(settings.value(data::field::screen_colour).toLongLong());
    const QColor question = ui::colour_from_value(settings.value(data::field::question_colour).toLongLong());
    for (ui::MoveSurface* surface : surfaces_) {
        ui::set_back_colour(surface, screen);
        for (QLabel* label : surface->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const bool choice_label = std::any_of(choice.members().begin(), choice.members().end(),
                                                  [label](const auto& m) { return m.second == label; });
            if (!choice_label && label != start_note) {
                ui::set_text_colour(label, question);
            }
        }
    }
    view_->apply_theme(settings);
    ui::set_text_colour(review_flag, question);
    hover_->reset();
}

// The settings are read again on every call, so changes made in the settings dialog show here and
// apply to the next deal.
void PaperWindow::load_start_page() {
    app::AppContext& s = context();
    settings_ = read_paper_settings(*s.db_connection, application_.session().current_subject);
    start_title->setText("模擬試験 【" + application_.session().current_subject + "】");
    start_info->setText(QString("問題数 %1問　　制限時間 %2　　合格点 %3点 (100点満点)")
                            .arg(settings_.question_count)
                            .arg(minutes_text(settings_.minutes))
                            .arg(settings_.pass_mark));
    const int bank = bank_size();
    QStringList notes;
    if (bank == 0) {
        notes << "この科目には問題がないため、模擬試験を始められません";
    } else if (bank < settings_.question_count) {
        notes << QString("この科目の問題は %1問しかないため、%1問すべてを出題します").arg(bank);
    }
    // A question without a usable answer is never dealt: it could only be scored wrong.
    if (const int left_out = bank_.subject_size - bank; left_out > 0) {
        notes << QString("正解が登録されていない %1問は出題しません").arg(left_out);
    }
    start_note->setText(notes.join("　"));
    start_note->setVisible(!start_note->text().isEmpty());
    // With an empty bank 開始 is disabled and focus goes to 閉じる instead.
    cmd[start]->setEnabled(bank > 0);
    fill_history(start_history);
    pages->setCurrentIndex(int(Page::start));
    cmd[bank > 0 ? start : close_start]->setFocus();
}

void PaperWindow::fill_history(QTreeWidget* list) {
    list->clear();
    std::vector<PaperRecord> history;
    try {
        history = paper_history(*context().db_connection, application_.session().current_subject);
    } catch (const data::DataError&) {
        // An unreadable history leaves the list empty; the paper itself does not need it.
    }
    // Newest first.
    for (auto r = history.rbegin(); r != history.rend(); ++r) {
        auto* item = new QTreeWidgetItem(list, history_texts(*r));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void PaperWindow::open_settings() {
    // The signal is emitted before exec(), so a listener can reach the dialog while it is open.
    // The dialog is deleted after exec() returns, and the start page is reloaded to show the new
    // settings.
    auto* dialog = new PaperSettingsDialog(*context().db_connection, this);
    emit settings_dialog_shown(dialog);
    dialog->exec();
    delete dialog;
    load_start_page();
    cmd[settings]->setFocus();
}

void PaperWindow::start_paper() {
    app::AppContext& s = context();
    if (bank_size() == 0) {
        return;
    }
    // The figure of the last paper reads its rows, which go now.
    close_figure();
    DealtPaper dealt = deal_paper(*s.db_connection, application_.session().current_subject, bank_,
                                  settings_.question_count, *s.random);
    paper_rs_ = std::move(dealt.rows);
    // Emplacing replaces any earlier paper along with its answers.
    paper_.emplace(std::move(dealt.questions));
    // current_ = -1 together with a zero baseline means the first show_question() charges no time
    // to any question.
    current_ = -1;
    shown_at_used_ = 0;
    reviewing_ = false;
    timed_out_ = false;
    question_list->clear();
    // The items start empty; refresh_question_list() writes their texts.
    for (int i = 0; i < paper_->size(); ++i) {
        question_list->addItem(QString());
    }
    refresh_question_list();
    cmd[hand_in]->show();
    cmd[back_to_result]->hide();
    review_info->clear();
    review_info->hide();
    pages->setCurrentIndex(int(Page::paper));
    // The limit is passed in seconds and widened to qint64 first: 90 minutes gives 5400.
    countdown_.start(qint64(settings_.minutes) * 60, practice::time_of_day_text(s.time_of_day()));
    countdown_label->setText("残り " + practice::elapsed_text(countdown_.remaining()));
    ui::set_text_colour(countdown_label,
                        ui::colour_from_value(s.settings().value(data::field::question_colour).toLongLong()));
    clock_timer.start();
    show_question(0);
}

void PaperWindow::clock_tick() {
    if (!countdown_.tick(practice::time_of_day_text(context().time_of_day()))) {
        return;
    }
    countdown_label->setText("残り " + practice::elapsed_text(countdown_.remaining()));
    // In the last 60 seconds the countdown turns dark red and stays so for this paper.
    if (countdown_.remaining() <= 60) {
        ui::set_text_colour(countdown_label, dark_red);
    }
    // While a question is open, asking_ holds off the automatic hand-in; hand_in_clicked() or
    // may_leave() deals with the lapsed time once the answer is in.
    if (countdown_.time_is_up() && !asking_) {
        finish(true);
    }
    // Under an open question (提出 or 中止) the hand-in waits for the answer: the paper ends once,
    // as the answer says.
}

void PaperWindow::show_question(int i) {
    // An index out of range is ignored, so 前の問題 on the first question or PageDown on the last does
    // nothing.
    if (!paper_ || i < 0 || i >= paper_->size()) {
        return;
    }
    // The time is charged before current_ changes, so it goes to the question that was on screen.
    close_figure();
    note_time_spent();
    current_ = i;
    const PaperQuestion& q = paper_->question(i);
    // The figure window reads paper_rs_, so the recordset is moved to this question's row before a
    // figure is shown.
    paper_rs_->move_to(q.position);
    data::Recordset& settings = context().settings();
    question_heading->setText(QString("問題 %1 / %2").arg(i + 1).arg(paper_->size()));
    view_->show_question(q, settings);
    {
        // The blockers keep the toggled and currentRowChanged handlers from firing on this
        // programmatic change.
        const QSignalBlocker block(review_flag);
        review_flag->setChecked(q.flagged);
    }
    review_flag->setEnabled(!reviewing_);
    {
        const QSignalBlocker block(question_list);
        question_list->setCurrentRow(i);
    }
    cmd[previous]->setEnabled(i > 0);
    cmd[next]->setEnabled(i + 1 < paper_->size());
    review_info->setVisible(reviewing_);
    if (reviewing_) {
        // Each choice number is shown as its row on this paper. An unanswered question shows a
        // dash and 未解答.
        const int right_row = q.row_of(q.correct);
        review_info->setText(QString("あなたの解答 %1　　正解 %2　　%3")
                                 .arg(row_text(q.row_of(q.given)), row_text(right_row),
                                      q.given == 0 ? "未解答" : (q.right() ? "正解" : "不正解")));
        show_explanation(q);
    }
    fit_to_page();
    paint_rows();
    if (q.has_figure) {
        // Titled as the paper numbers the question, and clear of the button that ends the paper
        // (or leads back to the result in review).
        auto keep_clear = [this]() -> QRect {
            QWidget* button = cmd[reviewing_ ? back_to_result : hand_in];
            return button->isVisible() ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size()) : QRect();
        };
        application_.show_figure_window({paper_rs_.get(), [this]() -> QWidget* { return cmd[next]; },
                                         question_heading->text(), keep_clear});
    }
}

// In review the correct row turns green and a wrong given row pink: with correct 2 and given 4,
// row 2 is green and row 4 pink. While sitting, only the given row takes the ON colour. Answer
// buttons are disabled in review.
void PaperWindow::paint_rows() {
    const PaperQuestion& q = paper_->question(current_);
    data::Recordset& settings = context().settings();
    const QColor chosen = ui::colour_from_value(settings.value(data::field::button_on).toLongLong());
    for (int k = 1; k <= q.choice_count; ++k) {
        QColor back = Qt::white;
        if (reviewing_) {
            if (k == q.correct) {
                back = right_back;
            } else if (q.given == k) {
                back = wrong_back;
            }
        } else if (q.given == k) {
            back = chosen;
        }
        ui::set_back_colour(choice[k], back);
        cmd[k]->setEnabled(!reviewing_);
        choice[k]->setAccessibleDescription(q.given == k ? "選択中の解答" : QString());
    }
}

void PaperWindow::refresh_question_list() {
    for (int i = 0; i < paper_->size(); ++i) {
        const PaperQuestion& q = paper_->question(i);
        // The number is padded to a width of two, so question 3 reads 問  3 and question 12 reads 問
        // 12.
        QString text = QString("問 %1").arg(i + 1, 2);
        // After hand-in each question shows ○ or ×; before that, whether it has been answered.
        if (reviewing_ || paper_->handed_in()) {
            text += q.right() ? "  ○" : "  ×";
        } else {
            text += q.answered() ? "  解答済" : "  未解答";
        }
        if (q.flagged) {
            text += "  見直し";
        }
        question_list->item(i)->setText(text);
    }
}

void PaperWindow::answer_choice(int k) {
    // Answers are taken only on the paper page before hand-in, so keys or clicks in review change
    // nothing.
    if (!paper_ || paper_->handed_in() || page() != Page::paper) {
        return;
    }
    paper_->answer(current_, k);  // ignores a choice the question lacks
    paint_rows();
    refresh_question_list();
}

void PaperWindow::hand_in_clicked() {
    if (!paper_ || paper_->handed_in()) {
        return;
    }
    // The confirm dialog runs while the timer keeps ticking. If the user says no but the time ran
    // out meanwhile, the paper still ends, marked as a timeout.
    const bool yes = ask(hand_in_prompt(paper_->unanswered()));
    if (paper_->handed_in()) {
        return;  // the paper ended while the question was open
    }
    if (yes || countdown_.time_is_up()) {
        finish(countdown_.time_is_up());
    }
}

bool PaperWindow::ask(const QString& text) {
    // The countdown goes on behind the question; its end is seen to once the answer is in.
    asking_ = true;
    const bool yes = ui::confirm(this, text);
    asking_ = false;
    return yes;
}

// E.g. a question shown at 120 s used and left at 185 s is charged 65 s. In review nothing is
// charged, but the baseline still moves.
void PaperWindow::note_time_spent() {
    // The time since the question now on screen was shown goes to that question.
    const qint64 used = countdown_.used();
    if (!reviewing_ && current_ >= 0 && current_ < paper_->size()) {
        paper_->spend(current_, used - shown_at_used_);
    }
    shown_at_used_ = used;
}

void PaperWindow::finish(bool by_timeout) {
    if (!paper_ || paper_->handed_in()) {
        return;  // a paper is handed in, and kept, once
    }
    // Timer and countdown stop first, then the last question's time is charged, then hand_in(), so
    // the record's used time and per-question times agree.
    clock_timer.stop();
    countdown_.stop();
    close_figure();
    note_time_spent();
    paper_->hand_in();
    timed_out_ = by_timeout;
    app::AppContext& s = context();
    const PaperRecord record{s.now(),
                             application_.session().current_subject,
                             paper_->score(),
                             paper_->passed(settings_.pass_mark),
                             countdown_.used(),
                             paper_->size(),
                             paper_->correct_count()};
    try {
        // A failed save is reported but does not stop the result from showing.
        save_paper_result(*s.db_connection, record, study_answers(*paper_, record.subject, record.taken_at));
    } catch (const data::DataError& e) {
        const QString reason = data::plain_reason(e);
        ui::inform(this, "試験の結果を保存できませんでした" + (reason.isEmpty() ? QString() : "\n" + reason) + "  ");
    }
    score_label->setText(QString("%1点").arg(record.score));
    verdict_label->setText(record.passed ? "合格" : "不合格");
    ui::set_text_colour(verdict_label, record.passed ? QColor(0, 64, 192) : dark_red);
    QString detail = QString("正解 %1 / %2問　　合格点 %3点　　所要時間 %4")
                         .arg(record.correct_count)
                         .arg(record.question_count)
                         .arg(settings_.pass_mark)
                         .arg(practice::elapsed_text(record.seconds_used));
    if (by_timeout) {
        detail += "　　時間切れで終了しました";
    }
    detail_label->setText(detail);
    // reviewing_ is set before the refreshes so the list shows ○ and × and the paper page opens in
    // review.
    reviewing_ = true;
    refresh_question_list();
    fill_review_list();
    refresh_bookmark_button();
    fill_history(result_history);
    cmd[hand_in]->hide();
    cmd[back_to_result]->show();
    countdown_label->setText("終了");
    pages->setCurrentIndex(int(Page::result));
    // The first question is preselected so Enter opens it at once.
    review_list->setCurrentItem(review_list->topLevelItem(0));
    review_list->setFocus();
}

// The button says how many flagged questions it would mark, and is off when there are none.
void PaperWindow::refresh_bookmark_button() {
    // A read error counts as zero waiting, which disables the button.
    ui::ColourButton* button = cmd[flagged_to_bookmarks];
    int waiting = 0;
    try {
        waiting = paper_ ? flagged_not_bookmarked(*context().db_connection, *paper_,
                                                  application_.session().current_subject)
                         : 0;
    } catch (const data::DataError&) {
        waiting = 0;
    }
    button->setEnabled(waiting > 0);
    const QString about = waiting > 0 ? QString("見直しの印を付けた %1 問を★（ブックマーク）に追加します").arg(waiting)
                                      : QString("★に追加する見直しの問題はありません");
    button->setAccessibleDescription(about);
    button->setToolTip(" " + about + " ");
}

void PaperWindow::bookmark_flagged_questions() {
    app::AppContext& s = context();
    // Bookmarking runs only in review. The button is refreshed even after a failure, so its count
    // matches the database.
    if (!paper_ || !reviewing_) {
        return;
    }
    try {
        bookmark_flagged(*s.db_connection, *paper_, application_.session().current_subject, s.now());
    } catch (const data::DataError&) {
        ui::inform(this, "★に追加できませんでした  ");
    }
    refresh_bookmark_button();
    review_list->setFocus();
}

void PaperWindow::fill_review_list() {
    review_list->clear();
    for (int i = 0; i < paper_->size(); ++i) {
        const PaperQuestion& q = paper_->question(i);
        const int right_row = q.row_of(q.correct);
        // As the question shows it: the mark-up worked out, on one line.
        QString question = practice::render_markup(q.text).text.simplified();
        if (question.size() > 40) {
            question = question.left(40) + "…";
        }
        auto* item = new QTreeWidgetItem(
            review_list, {QString::number(i + 1), q.given ? row_text(q.rows[size_t(q.given)]) : "未解答",
                          row_text(right_row), q.right() ? "○" : "×", q.flagged ? "見直し" : "", question});
        if (!q.right()) {
            item->setForeground(3, dark_red);
        }
    }
}

void PaperWindow::close_figure() { application_.close_figure_window(); }

void PaperWindow::cmd_click(int i) {
    // Indices answer_first through 5 belong to the answer buttons.
    if (i >= answer_first && i <= 5) {
        return;  // the answer buttons reach answer_choice() through the question view
    }
    switch (i) {
        case previous:
            show_question(current_ - 1);
            break;
        case next:
            show_question(current_ + 1);
            break;
        case hand_in:
            hand_in_clicked();
            break;
        case start:
            start_paper();
            break;
        case settings:
            open_settings();
            break;
        // Returns to the result page with the question just viewed selected in the review list.
        case back_to_result:
            close_figure();
            pages->setCurrentIndex(int(Page::result));
            review_list->setCurrentItem(review_list->topLevelItem(current_));
            review_list->setFocus();
            break;
        case flagged_to_bookmarks:
            bookmark_flagged_questions();
            break;
        case close_start:
        case close_result:
            // close() goes through closeEvent(), which sets closing_ so reject() lets the window
            // go.
            close();
            break;
    }
}

void PaperWindow::keyPressEvent(QKeyEvent* event) {
    const QString key = event->text();
    // Digits 1 to 5 press a row on the paper page; in review they are swallowed without effect.
    if (page() == Page::paper && key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
        if (!reviewing_) {
            view_->press_row(paper_->question(current_), key[0].digitValue());
        }
        return;
    }
    if (page() == Page::paper && (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
        // PageDown and PageUp step one question, and show_question() ignores a step past either
        // end.
        show_question(current_ + (event->key() == Qt::Key_PageDown ? 1 : -1));
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PaperWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only answer and page keys are taken from the list; arrows and other keys keep their list
    // behaviour.
    if (watched == question_list && event->type() == QEvent::KeyPress) {
        // The answer keys, and the page keys, which in the list itself would jump a whole
        // screen of questions instead of one.
        auto* key_event = static_cast<QKeyEvent*>(event);
        const QString key = key_event->text();
        const bool answer_key = key.size() == 1 && key[0] >= '1' && key[0] <= '5';
        const bool page_key = key_event->key() == Qt::Key_PageDown || key_event->key() == Qt::Key_PageUp;
        if (answer_key || page_key) {
            keyPressEvent(key_event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Leaving while a paper is being sat drops it, after asking; at any other time the window goes.
bool PaperWindow::may_leave() {
    if (page() == Page::paper && paper_ && !paper_->handed_in()) {
        const bool yes = ask("試験を中止しますか？\n中止した試験の結果は残りません。  ");
        // If the paper was handed in while the question was open, the window stays and shows the
        // result.
        if (paper_->handed_in()) {
            return false;  // the paper ended while the question was open: it stays on screen
        }
        if (!yes) {
            if (countdown_.time_is_up()) {
                finish(true);  // the time ran out while the question was open
            }
            return false;
        }
        // Dropped as the question promised, even when the time ran out behind it.
        clock_timer.stop();
        countdown_.stop();
    }
    return true;
}

void PaperWindow::reject() {
    // closing_ lets a window close pass through; only Escape in review is turned back to the
    // result page.
    if (page() == Page::paper && reviewing_ && !closing_) {
        // Escape in review goes back to the result, not out of the window.
        cmd_click(back_to_result);
        return;
    }
    if (may_leave()) {
        close_figure();
        QDialog::reject();
    }
}

void PaperWindow::closeEvent(QCloseEvent* event) {
    // The dialog's own close handling asks reject(), which decides.
    closing_ = true;
    QDialog::closeEvent(event);
    closing_ = false;
}

}  // namespace exam
