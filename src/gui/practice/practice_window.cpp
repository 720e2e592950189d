/*
 * Implements the main practice window: a fixed-size surface of labels and buttons around a
 * QuestionView, a menu bar whose actions open the other windows through ui::Windows, and timers 0
 * to 3 that drive the clock, the task-icon clean-up, the editor unlock span and the error picture.
 * The constructor ends with load, which counts the launch, applies the theme and starts a pass.
 * Answers, skips and bookmarks act on the current question of pass_, reached by buttons or by the
 * keys that keyPressEvent routes. Closing stops every timer and, unless discard was called, closes
 * the question set and runs the shutdown behind an ExitWindow before leaving the event loop.
 */
#include "gui/practice/practice_window.h"

#include <QCheckBox>

#include "core/study/bookmarks.h"

#include <limits>

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMovie>
#include <QScreen>

#include "gui/widgets/windows.h"
#include "core/app/shutdown.h"
#include "gui/question/explanation_window.h"
#include "gui/practice/exit_window.h"
#include "gui/question/question_view.h"
#include "core/practice/run_marks.h"
#include "core/data/schema.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"

namespace practice {

namespace {
using ui::set_back_colour;
using ui::set_text_colour;
using ui::twips;
using ui::twips_rect;

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// One label of the top strip: its index in lbl, its first text, its left edge and width in twips,
// and its back colour.
struct StripLabel {
    int index;
    const char* caption;
    int left;
    int width;
    QColor back;
};
}  // namespace

// The explanation window is created before load, because load's apply_theme hides it or redraws
// it.
PracticeWindow::PracticeWindow(ui::Windows& application, QWidget* parent)
    : QMainWindow(parent), application_(application) {
    setObjectName("main");
    build_controls();
    build_menu();
    explanation_window = new ExplanationWindow(this);
    explanation_window->hide();
    if (const QScreen* screen = this->screen()) {
        // adjustSize first, so rect() has the window's final size when it is centred on the
        // screen's free area.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    load();
}

app::AppContext& PracticeWindow::context() { return application_.context(); }

Session& PracticeWindow::session() { return application_.session(); }

void PracticeWindow::build_controls() {
    surface_ = new ui::MoveSurface(this);
    surface_->setObjectName("main_surface");
    surface_->setFixedSize(twips(11910), twips(8205));
    setCentralWidget(surface_);
    // The colour callbacks read the theme on every call, so changes made in apply_theme show at
    // the next highlight.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, application_.theme().hovered_button, no_button, [this] { return application_.theme().on(); },
        [this] { return application_.theme().off(); });
    connect(surface_, &ui::MoveSurface::mouse_moved, this, [this] { hover_->over_background(); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);

    const QFont label_font(ui::proportional_font, 11);
    // Labels use 11.25 points; the note further down uses the 11-point font.
    QFont label_font_exact = label_font;
    label_font_exact.setPointSizeF(11.25);

    // The QuestionView owns the frame, the text box and answer rows 1 to 5; this window reaches
    // them through shape, txt, lbl(1..5) and cmd(1..5).
    view_ = new QuestionView(surface_, 0, "lbl_%1");
    shape = view_->frame();
    txt = view_->text_box();
    connect(view_, &QuestionView::choice_pressed, this, [this](int k) { answer(k); });

    // lbl runs from 0 to 12: 1 to 5 are the view's rows and the rest are new labels on the
    // surface.
    for (int i = 0; i <= 12; ++i) {
        QLabel* label = nullptr;
        if (i >= 1 && i <= 5) {
            label = view_->label(i);
        } else {
            label = new QLabel(surface_);
            label->setTextFormat(Qt::PlainText);  // question data is shown as written, never as markup
            label->setFont(label_font_exact);
            label->setMouseTracking(true);  // moves over a label clear the highlight
            label->setObjectName(QString("lbl_%1").arg(i));
        }
        lbl.add(i, label);
    }
    lbl[0]->setText("問題");
    lbl[0]->hide();
    // Each entry gives index, text, left, width and colour; every strip label is 300 twips high at
    // top 270. lbl(10), the clock, is placed on its own below.
    const StripLabel strip[] = {
        {9, "問題番号", 480, 1035, rgb(0, 192, 192)},     {6, "0", 1515, 735, rgb(255, 224, 192)},
        {11, "例題番号", 2370, 1035, rgb(0, 192, 192)},    {12, "0", 3405, 1035, rgb(255, 192, 192)},
        {7, "0", 4560, 1215, rgb(255, 192, 192)},
        {8, "スキップした問題をやり直しています", 5895, 4110, rgb(255, 192, 192)},
    };
    for (const StripLabel& s : strip) {
        QLabel* label = lbl[s.index];
        label->setText(s.caption);
        label->setGeometry(twips_rect(s.left, 270, s.width, 300));
        label->setAlignment(Qt::AlignCenter);
        set_back_colour(label, s.back);
    }
    // lbl(8), the notice for retrying skipped questions, is red and starts hidden.
    set_text_colour(lbl[8], rgb(192, 0, 0));
    lbl[8]->hide();
    lbl[10]->setText("00:00:00");
    lbl[10]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl[10]->setGeometry(twips_rect(9480, 7560, 1950, 300));
    // Every label except 0 is filtered, so its double clicks reach label_double_click.
    lbl.for_each([this](int i, QLabel* l) {
        if (i != 0) {
            l->installEventFilter(this);
        }
    });

    auto* quit = new ui::ColourButton("終  了", surface_);
    quit->setGeometry(twips_rect(10215, 135, 1215, 495));
    quit->setFont(QFont(ui::proportional_font, 10));
    // The filter on the quit button records whether it was pressed by key or by mouse.
    quit->installEventFilter(this);
    cmd.add(0, quit);
    // cmd(1..5) are the view's answer buttons, so answers share cmd's hover and click handling.
    for (int k = 1; k <= 5; ++k) {
        cmd.add(k, view_->button(k));
    }
    auto* skip = new ui::ColourButton(QString(), surface_);
    skip->setGeometry(twips_rect(480, 7440, 735, 555));
    skip->set_picture(QPixmap(":/assets/skip.png"), " スキップ ");
    skip->setToolTip(" スキップ (S) ");
    cmd.add(6, skip);
    cmd.for_each([this](int i, ui::ColourButton* b) {
        b->setObjectName(QString("cmd_%1").arg(i));
        hover_watcher_->watch(b, i);
    });
    // Every button's click reaches cmd_click with its index in cmd.
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });
    txt->set_focus_target(quit);

    note = new QLabel(surface_);
    note->setObjectName("note");
    note->setTextFormat(Qt::PlainText);
    note->setFont(label_font);
    note->setGeometry(twips_rect(1320, 7560, 7950, 300));
    set_text_colour(note, rgb(192, 0, 0));
    note->hide();

    for (int i = 0; i < 2; ++i) {
        auto* picture = new QLabel(surface_);
        picture->setObjectName(QString("Picture1_%1").arg(i));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);  // the pictures leave hover alone
        picture->setAlignment(Qt::AlignCenter);
        picture->hide();
        Picture1.add(i, picture);
    }
    auto* movie = new QMovie(":/assets/error_character.gif", QByteArray(), Picture1[0]);
    Picture1[0]->setMovie(movie);
    // Jumping to frame 0 gives the movie a current frame, whose size the label then takes.
    movie->jumpToFrame(0);
    Picture1[0]->resize(movie->currentPixmap().size());
    Picture1[1]->setPixmap(QPixmap(":/assets/error_character_rare.jpg"));
    Picture1[1]->adjustSize();
    // Both pictures go to a height of 3600 twips; load centres them across the surface.
    Picture1.for_each([](int, QLabel* p) { p->move(p->x(), twips(3600)); });

    for (int i = 0; i < 4; ++i) {
        timer[size_t(i)].setObjectName(QString("timer_%1").arg(i));
        // Timer i calls timer_tick(i), which decides what each one does.
        connect(&timer[size_t(i)], &QTimer::timeout, this, [this, i] { timer_tick(i); });
    }
}

void PracticeWindow::build_menu() {
    auto add = [this](const char* name, const QString& caption) {
        QAction* action = menuBar()->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    menu_print = add("menu_print", "印刷");
    menu_subject = add("menu_subject", "科目選択");
    menu_exam = add("menu_exam", "模擬試験");
    menu_setting = add("menu_setting", "設定");
    menu_version = add("menu_version", "バージョン情報");
    menu_question = add("menu_question", "問題編集");
    // The editor entry starts hidden; a double click on unlock_label while the unlock span is open
    // reveals it.
    menu_question->setVisible(false);
    menu_import = add("menu_import", "問題の読み込み");
    menu_export = add("menu_export", "問題の書き出し");
    // The exchange of questions is revealed together with the editor.
    for (QAction* revealed : {menu_import, menu_export}) {
        // Hidden now, and from here on shown and hidden with the editor entry.
        revealed->setVisible(false);
        connect(menu_question, &QAction::visibleChanged, revealed,
                [this, revealed] { revealed->setVisible(menu_question->isVisible()); });
    }
    connect(menu_import, &QAction::triggered, this, [this] { application_.exec_question_import(); });
    connect(menu_export, &QAction::triggered, this, [this] { application_.exec_question_export(); });
    menu_study = add("menu_study", "学習記録");
    connect(menu_study, &QAction::triggered, this, [this] {
        std::optional<study::WeakPassRequest> weak;
        with_clock_stopped([&] { weak = application_.exec_study_window(); });
        // A request returned by the study window starts a new pass on it; none leaves the present
        // pass as it was.
        if (weak) {
            start_weak_pass(*weak);
        }
    });
    menu_review = add("menu_review", "復習");
    menu_search = add("menu_search", "問題検索");
    // A question chosen among the results starts a pass of the results of its subject.
    connect(menu_search, &QAction::triggered, this, [this] {
        std::optional<study::WeakPassRequest> found;
        with_clock_stopped([&] { found = application_.exec_search_window(); });
        if (found) {
            start_weak_pass(*found);
        }
    });
    bookmark = new QCheckBox("★", menuBar());
    bookmark->setObjectName("bookmark");
    bookmark->setAccessibleName("★ ブックマーク（キー B）");
    bookmark->setToolTip(" ★ ブックマーク (B) ");
    // Disabled at first; keyPressEvent only toggles it with B while it is enabled.
    bookmark->setEnabled(false);
    menuBar()->setCornerWidget(bookmark, Qt::TopRightCorner);
    // By mouse, key or assistive technology: whatever turns the box, the mark follows it.
    connect(bookmark, &QCheckBox::toggled, this, [this](bool marked) {
        // Nothing is stored while no question is shown or the shown question has no id.
        if (!on_question() || !pass_->current().has_id) {
            return;
        }
        app::AppContext& s = context();
        study::set_bookmark(*s.db_connection, session().current_subject, pass_->current().question_id, marked,
                            s.now());
    });
    connect(menu_review, &QAction::triggered, this, [this] { start_review_pass(); });
    connect(menu_subject, &QAction::triggered, this, [this] { menu_subject_click(); });
    connect(menu_print, &QAction::triggered, this, [this] {
        // The print windows start the clock again themselves, when the job is done or dropped.
        timer[0].stop();
        application_.exec_print_options();
    });
    // The pass waits, clock stopped, while a paper is sat; it goes on where it was.
    // A paper shows no explanation before it is handed in: the practice one goes too (E brings it back).
    connect(menu_exam, &QAction::triggered, this, [this] {
        explanation_window->hide();
        with_clock_stopped([this] { application_.exec_paper_window(); });
    });
    connect(menu_setting, &QAction::triggered, this, [this] {
        with_clock_stopped([this] {
            application_.exec_settings_dialog();
            apply_theme();  // the new settings show at once
        });
    });
    // The editor stops the clock and hides this window; a new pass starts when it is gone.
    connect(menu_question, &QAction::triggered, this, [this] { application_.exec_question_editor(); });
    connect(menu_version, &QAction::triggered, this,
            [this] { with_clock_stopped([this] { application_.exec_version_window(); }); });
    // The window keeps the size of the fixed central surface plus the menu bar; the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void PracticeWindow::load() {
    app::AppContext& s = context();
    // Each start clears the maintenance flag.
    s.maintenance_due = false;
    // The marks of a run start clear.
    clear_marks_of_question_set();
    data::Recordset& settings = s.settings();
    // A stored count at the top of the range stays there instead of overflowing.
    const qint64 launches = settings.value(data::field::launch_count).toLongLong();
    settings.set_value(data::field::launch_count,
                       launches < std::numeric_limits<qint64>::max() ? launches + 1 : launches);
    settings.update();
    error_picture_index_ = 0;
    // The rare picture, index 1, is chosen only when the draw comes out at 999; every other draw
    // keeps picture 0.
    if (s.random->below(1000) == 999) {
        error_picture_index_ = 1;
    }
    caption_prefix_ = " Soranote - " + QString::number(app::AppContext::data_version) + "年版   ";
    // The editor unlock opens again at each load; timer_tick case 2 closes it once the count
    // passes unlock_window_seconds.
    editor_unlock_open_ = true;
    unlock_ticks_ = 0;
    // Centred using the widths set in build_controls, leaving the height of 3600 twips as it is.
    Picture1.for_each([this](int, QLabel* p) { p->move((surface_->width() - p->width()) / 2, p->y()); });
    apply_theme();
    start_pass(chosen_setup());
}

void PracticeWindow::apply_theme() {
    data::Recordset& settings = context().settings();
    auto colour = [&](const QString& f) { return ui::colour_from_value(settings.value(f).toLongLong()); };
    const QColor screen = colour(data::field::screen_colour);
    const QColor question = colour(data::field::question_colour);
    set_back_colour(surface_, screen);
    // The question text is drawn again with the new settings while hidden, then shown.
    txt->hide();
    view_->apply_theme(settings);
    render_question_text();
    txt->show();
    for (int i : {6, 7, 9, 10, 11, 12}) {
        set_text_colour(lbl[i], question);
    }
    // The theme's button colours change before the hover is reset, so highlights after this use
    // the new values.
    application_.theme().button_on_colour = settings.text(data::field::button_on);
    application_.theme().button_off_colour = settings.text(data::field::button_off);
    hover_->reset();
    set_back_colour(Picture1[0], screen);
    // Turned off in the settings, the explanation goes at once; still on, it takes the new colours.
    if (!explanations_shown(settings)) {
        explanation_window->hide();
    } else if (explanation_window->isVisible()) {
        explanation_window->show_explanation(explanation_window->shown(), settings);
    }
}

// E hides a visible explanation; otherwise it shows the last one again, but only while
// explanations are on and one with a heading has been shown.
void PracticeWindow::toggle_explanation() {
    data::Recordset& settings = context().settings();
    if (explanation_window->isVisible()) {
        explanation_window->hide();
    } else if (explanations_shown(settings) && !explanation_window->shown().heading.isEmpty()) {
        explanation_window->show_explanation(explanation_window->shown(), settings);
    }
}

bool PracticeWindow::eventFilter(QObject* watched, QEvent* event) {
    // False lets the quit button handle its own key and mouse presses after the flag is set.
    if (watched == cmd[0]) {
        if (event->type() == QEvent::KeyPress) {
            quit_by_keyboard_ = true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            quit_by_keyboard_ = false;
        }
        return false;
    }
    if (auto* label = qobject_cast<QLabel*>(watched)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The double-clicked label is matched to its index in lbl; labels outside lbl are not
            // matched.
            for (const auto& [i, l] : lbl.members()) {
                if (l == label) {
                    label_double_click(i);
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void PracticeWindow::label_double_click(int i) {
    // Only unlock_label counts, and only while the unlock span is open.
    if (i != unlock_label || !editor_unlock_open_) {
        return;
    }
    // Revealing the editor entry also reveals import and export through the visibleChanged
    // connection, and question_order is stored as true.
    menu_question->setVisible(true);
    data::Recordset& settings = context().settings();
    settings.set_value(data::field::question_order, true);
    settings.update();
}

void PracticeWindow::timer_tick(int i) {
    switch (i) {
        case 0:
            clock_tick();
            break;
        case 1:
            // Timer 1 is one-shot: started on restore, its first tick removes the
            // notification-area icon.
            timer[1].stop();
            application_.close_task_icon();
            break;
        case 2:
            ++unlock_ticks_;
            // A count above unlock_window_seconds ends the span; with a limit of 10, the eleventh
            // tick closes it.
            if (unlock_ticks_ > unlock_window_seconds) {
                timer[2].stop();
                editor_unlock_open_ = false;
            }
            break;
        case 3:
            timer[3].stop();
            // Timer 3 is one-shot: its first tick hides both error pictures.
            Picture1.for_each([](int, QLabel* p) { p->hide(); });
            break;
    }
}

void PracticeWindow::clock_tick() {
    // No pass, or a tick that brings no change, leaves the clock label as it is.
    if (!pass_ || !pass_->tick(time_of_day_text(context().time_of_day()))) {
        return;
    }
    // At time-up the clock stops and the label turns red, so later ticks cannot overwrite it.
    if (pass_->clock().time_is_up()) {
        timer[0].stop();
        lbl[10]->setText("時間切れ");
        set_text_colour(lbl[10], rgb(192, 0, 0));
        return;
    }
    lbl[10]->setText(elapsed_text(pass_->clock().elapsed()));
}

void PracticeWindow::menu_subject_click() {
    app::AppContext& s = context();
    timer[0].stop();
    // The clock stops while the subject form is open; a cancelled form starts it again.
    if (!application_.exec_subject_form(true)) {
        timer[0].start();
        return;
    }
    // No question set after a choice means no pass is started.
    if (!session().question_rs) {
        return;
    }
    // A subject chosen from the menu gets its numbers made 1..N again, in their present order.
    reset_marks(*s.db_connection, *session().question_rs, MarkReset::renumber_and_clear);
    start_pass(chosen_setup());
}

void PracticeWindow::keyPressEvent(QKeyEvent* event) {
    const QString key = event->text();
    // One character from 1 to 5 presses that row of the current question; for example "3" presses
    // row 3. Without a question the key is still taken.
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
        if (on_question()) {
            view_->press_row(pass_->current(), key[0].unicode() - '0');
        }
        return;
    } else if (key.compare("s", Qt::CaseInsensitive) == 0 && cmd[6]->isVisible() && cmd[6]->isEnabled()) {
        cmd[6]->click();
        return;
    } else if (key.compare("b", Qt::CaseInsensitive) == 0 && bookmark->isEnabled()) {
        // Toggling emits toggled, which stores the bookmark as a mouse click would.
        bookmark->toggle();
        return;
    } else if (key.compare(ExplanationWindow::key, Qt::CaseInsensitive) == 0) {
        toggle_explanation();
        return;
    }
    // Any other key goes to the main window's default handling.
    QMainWindow::keyPressEvent(event);
}

void PracticeWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only changes of window state (minimised, restored) matter here.
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (isMinimized()) {
        // Minimised, the window leaves the screen and the taskbar for the notification area. A
        // clean-up still pending from an earlier restore is called off, or it would take the
        // only way back away.
        if (application_.show_task_icon()) {
            timer[1].stop();
            hide();
        }
    } else {
        // Each restore starts timer 1, whose tick removes the icon again.
        timer[1].start();
    }
}

void PracticeWindow::discard() {
    // discarding_ makes closeEvent skip the clean-up and shutdown and just quit.
    discarding_ = true;
    close();
}

void PracticeWindow::closeEvent(QCloseEvent* event) {
    // All timers stop first, so no tick runs while the window is closing or the shutdown runs.
    for (QTimer& t : timer) {
        t.stop();
    }
    if (!discarding_) {
        application_.close_figure_window();
        application_.close_task_icon();
        // The question set goes before the connection it reads through.
        session().close_question_rs();
        // The maintenance may take seconds on a large bank: the window goes, and a small one
        // in its colours says what is being done while it runs.
        const QColor back = surface_->palette().color(QPalette::Window);
        // The colours are read before hide, so the wait window wears this window's screen and text
        // colours.
        const QColor text = lbl[6]->palette().color(QPalette::WindowText);
        hide();
        // Returns only once the shutdown has ended, so the quit below follows the maintenance.
        run_shutdown_with_feedback(context(), back, text);
    }
    event->accept();
    QCoreApplication::quit();  // leaves every event loop; does nothing outside one
}

}  // namespace practice
