// The practice window's side of a pass: it starts the pass model, paints the question it deals
// and hands it the trainee's answers and skips.
#include <QCheckBox>
#include <QMovie>

#include "gui/widgets/windows.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "core/common/progress.h"
#include "gui/question/explanation_window.h"
#include "gui/question/question_view.h"
#include "core/practice/run_marks.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/message_box.h"
#include "core/data/connection.h"
#include "core/study/bookmarks.h"
#include "core/study/record_summary.h"
#include "core/study/review_schedule.h"

namespace practice {

int PracticeWindow::row_of(int k) const {
    return on_question() && cmd[k]->isVisible() ? pass_->current().row_of(k) : 0;
}

void PracticeWindow::set_recording(bool on) {
    recording_ = on;
    if (pass_) {
        pass_->recorder().enabled = on;
    }
}

PassSetup PracticeWindow::restart_setup() const {
    return pass_ ? pass_->restart_setup() : chosen_setup();
}

PassSetup PracticeWindow::chosen_setup() const {
    PassSetup setup;
    setup.order_by_number = application_.session().order_by_number;
    return setup;
}

void PracticeWindow::clear_marks_of_question_set() {
    app::AppContext& s = context();
    if (!session().question_rs) {
        return;
    }
    reset_marks(*s.db_connection, *session().question_rs, MarkReset::wrong_and_skipped);
}

void PracticeWindow::start_pass(const PassSetup& setup) {
    app::AppContext& s = context();
    lbl[8]->hide();
    if (setup.kind != PassSetup::Kind::whole) {
        session().close_question_rs();
        session().question_rs = open_pass_questions(*s.db_connection, session().current_subject, setup);
    }
    if (setup.kind == PassSetup::Kind::wrong_again) {
        lbl[8]->setText("不正解だった問題をやり直しています");
        lbl[8]->show();
    }
    setWindowTitle(caption_prefix_ + "【" + session().current_subject + "】");
    pass_.emplace(*s.db_connection, *s.random, [&s] { return s.now(); });
    pass_->recorder().enabled = recording_;
    pass_->start(session().question_rs.get(), session().current_subject, setup, time_of_day_text(s.time_of_day()));
    lbl[7]->setText(progress_text(pass_->progress(), pass_->total()));
    if (pass_->on_question()) {
        show_question();
    } else {
        // A pass without questions (an empty subject): nothing to answer and nothing to skip, by
        // any way in, the keyboard and assistive actions included.
        for (int i : {1, 2, 3, 4, 5, 6, 12}) {
            lbl[i]->clear();
        }
        hide_rows();
        set_skip_available(false);
        txt->clear();
        lbl[8]->setText("出題する問題がありません");
        lbl[8]->show();
    }
    if (setup.kind == PassSetup::Kind::weak) {
        lbl[8]->setText("苦手な問題を練習しています");
        lbl[8]->show();
    }
    if (setup.kind == PassSetup::Kind::bookmarked) {
        lbl[8]->setText("★の問題を練習しています");
        lbl[8]->show();
    }
    if (setup.kind == PassSetup::Kind::found) {
        lbl[8]->setText("検索した問題を練習しています");
        lbl[8]->show();
    }
    if (setup.kind == PassSetup::Kind::review) {
        lbl[8]->setText("復習の時期が来た問題を練習しています");
        lbl[8]->show();
    }
    timer[0].setInterval(100);
    timer[0].start();
    timer[1].setInterval(2000);
    timer[1].stop();
    timer[2].setInterval(1000);
    timer[2].start();
    timer[3].setInterval(500);
    timer[3].stop();
}

void PracticeWindow::start_weak_pass(const study::WeakPassRequest& request) {
    app::AppContext& s = context();
    application_.close_figure_window();
    session().current_subject = request.subject;
    PassSetup setup;
    setup.kind = request.bookmarked ? PassSetup::Kind::bookmarked : PassSetup::Kind::weak;
    setup.order_by_number = s.settings().flag(data::field::question_order);
    setup.questions = request.questions;
    if (!request.found_order.isEmpty()) {
        setup.kind = PassSetup::Kind::found;
        setup.review_order = request.found_order;
    }
    cmd[6]->show();
    start_pass(setup);
}

void PracticeWindow::start_review_pass() {
    app::AppContext& s = context();
    const QString subject = session().current_subject;
    if (!data::is_subject_table(subject)) {
        return;
    }
    std::vector<study::DueQuestion> due;
    {
        data::Transaction reading(*s.db_connection);
        const qint64 today = s.now().date().toJulianDay();
        const study::MemoryModel model;
        due = study::due_questions(study::replay_record(*s.db_connection, subject, today, model).memories(), today,
                                   study::read_desired_retention(*s.db_connection));
        reading.commit();
    }
    if (due.empty()) {
        with_clock_stopped([&] { ui::inform(this, "【" + subject + "】に復習の時期が来た問題はありません。"); });
        return;
    }
    application_.close_figure_window();
    PassSetup setup;
    setup.kind = PassSetup::Kind::review;
    setup.order_by_number = s.settings().flag(data::field::question_order);
    for (const study::DueQuestion& d : due) {
        setup.review_order << d.question_id;
    }
    cmd[6]->show();
    start_pass(setup);
}

void PracticeWindow::show_question() {
    app::AppContext& s = context();
    const DealtQuestion& q = pass_->current();
    hide_rows();
    lbl[6]->setText(q.number);
    lbl[12]->setText(q.example_number);
    application_.close_figure_window();
    if (q.has_figure) {
        application_.show_figure_window();
    }
    view_->show_question(q, s.settings());
    // A question stored without a usable answer cannot be answered: it says so, and it can
    // always be skipped (in the skip phase: left), so that the pass still comes to its end.
    if (!q.answerable()) {
        note->setText(pass_->phase() == PracticePass::Phase::skipped_again
                          ? "正解が登録されていないため回答できません。スキップで次へ進みます"
                          : "正解が登録されていないため回答できません。スキップしてください");
        note->show();
    }
    set_skip_available(pass_->can_skip());
    refresh_bookmark();
}

void PracticeWindow::refresh_bookmark() {
    if (!bookmark) {
        return;
    }
    const QSignalBlocker quiet(bookmark);
    const bool marked_able = on_question() && pass_->current().has_id;
    bookmark->setEnabled(marked_able);
    bookmark->setChecked(marked_able && study::is_bookmarked(*context().db_connection, session().current_subject,
                                                             pass_->current().question_id));
}

void PracticeWindow::set_skip_available(bool available) {
    cmd[6]->setVisible(available);
    cmd[6]->setEnabled(available);
}

bool PracticeWindow::on_question() const { return pass_ && pass_->on_question(); }

void PracticeWindow::hide_rows() {
    view_->hide_question();
    note->hide();
    refresh_bookmark();
}

void PracticeWindow::render_question_text() {
    view_->render_text(on_question() ? pass_->current().text : QString(), context().settings());
}

void PracticeWindow::cmd_click(int i) {
    if (i == 0) {
        quit_clicked();
    } else if (i == 6) {
        skip_question();
    }  // the answer buttons reach answer() through the question view
}

void PracticeWindow::quit_clicked() {
    // The quit button holds the focus, so a stray Enter or Space must not end a pass unasked.
    if (quit_by_keyboard_) {
        quit_by_keyboard_ = false;
        if (!ui::confirm(this, "終了しますか？  ")) {
            return;
        }
    }
    close();
}

void PracticeWindow::skip_question() {
    if (on_question() && pass_->skip()) {
        next_question();
    }
}

void PracticeWindow::answer(int k) {
    if (!on_question()) {
        return;
    }
    // The pass deals the next question on a right answer: the explanation is of this one.
    const DealtQuestion answered = pass_->current();
    switch (pass_->answer_choice(k)) {
        case PracticePass::Answer::right:
            cmd[k]->setEnabled(false);
            lbl[7]->setText(progress_text(pass_->progress(), pass_->total()));
            if (explanations_shown(context().settings())) {
                explanation_window->show_explanation(explanation_of(answered), context().settings());
            }
            next_question();
            break;
        case PracticePass::Answer::wrong:
            if (context().settings().flag(data::field::error_character)) {
                show_error_character();
            }
            cmd[k]->setEnabled(false);
            ui::set_text_colour(lbl[k], QColor(128, 128, 128));
            break;
        case PracticePass::Answer::ignored:
            break;
    }
}

void PracticeWindow::show_error_character() {
    QLabel* picture = Picture1[error_picture_index_];
    picture->raise();
    picture->show();
    if (QMovie* movie = picture->movie()) {
        movie->start();
    }
    timer[3].start();
    if (error_picture_index_ == 1) {
        error_picture_index_ = 0;
    }
}

// Paints what the pass dealt after an answer or a skip: the next question, the skipped ones
// again, or the end of the pass.
void PracticeWindow::next_question() {
    application_.close_figure_window();
    hide_rows();
    switch (pass_->phase()) {
        case PracticePass::Phase::main:
            show_question();
            return;
        case PracticePass::Phase::skipped_again:
            lbl[8]->setText("スキップした問題をやり直しています");
            lbl[8]->show();
            show_question();
            return;
        case PracticePass::Phase::empty:
        case PracticePass::Phase::over:
            break;
    }
    if (!finish_pass()) {
        return;
    }
    clear_marks_of_question_set();
    start_pass(chosen_setup());
}

// The end of a pass: the counts, the result window, then a redo pass or another subject.
// False when nothing more is to be done here (a redo pass has started, or the program ends).
bool PracticeWindow::finish_pass() {
    app::AppContext& s = context();
    lbl[7]->setText(progress_text(pass_->progress(), pass_->total()));
    timer[0].stop();
    const bool again = application_.exec_result_form(pass_->result(),
                                                     pass_->setup().kind == PassSetup::Kind::wrong_again);
    if (!s.db_connection) {
        return false;  // the result window ended the program
    }
    if (again) {
        start_pass(pass_->wrong_again_setup());  // a redo pass may be skipped through like any other
        return false;
    }
    application_.exec_subject_form(false);
    return s.db_connection != nullptr;
}

}  // namespace practice
