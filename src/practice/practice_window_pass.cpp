// The run of a pass in the practice window: choosing and showing questions, answers, skips and
// the end of the pass.
#include <QMovie>

#include "app/application.h"
#include "data/schema.h"
#include "practice/markup.h"
#include "practice/practice_window.h"
#include "practice/progress.h"
#include "practice/question_display.h"
#include "practice/result_form.h"
#include "practice/run_marks.h"
#include "ui/colour.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/message_box.h"
#include "ui/twips.h"

namespace practice {

namespace {
QString shown_value(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

int PracticeWindow::row_of(int k) const { return cmd[k]->isVisible() ? answer_row_of(cmd[k]) : 0; }

void PracticeWindow::clear_marks_of_question_set() {
    app::AppState& s = state();
    if (!s.question_rs) {
        return;
    }
    reset_marks(*s.db_connection, *s.question_rs, MarkReset::wrong_and_skipped);
}

void PracticeWindow::copy_record_to_labels() {
    // The labels follow the current record of the question set, as bound labels would.
    if (!labels_bound_) {
        return;
    }
    data::Recordset* rs = state().question_rs.get();
    const bool on_record = rs && !rs->bof() && !rs->eof();
    auto field_text = [&](const QString& f) { return on_record ? shown_value(rs->value(f)) : QString(); };
    lbl[0]->setText(field_text(data::field::question));
    for (int k = 1; k <= 5; ++k) {
        lbl[k]->setText(field_text(data::field::choice(k)));
    }
    lbl[6]->setText(field_text(data::field::number));
    lbl[12]->setText(field_text(data::field::example_number));
}

void PracticeWindow::start_pass() {
    app::AppState& s = state();
    lbl[8]->hide();
    if (s.redo_wrong) {
        s.close_question_rs();
        s.question_rs = data::open_recordset(*s.db_connection, s.current_subject, data::RowFilter::checked_only);
        s.question_rs->sort(data::field::number);
        reset_marks(*s.db_connection, *s.question_rs, MarkReset::wrong_only);
        lbl[8]->setText("不正解だった問題をやり直しています");
        lbl[8]->show();
    }
    s.recorder.start_pass();
    setWindowTitle(caption_prefix_ + "【" + s.current_subject + "】");
    const int count = s.question_rs ? s.question_rs->record_count() : 0;
    skip_phase_ = false;
    lbl[7]->setText(progress_text(1, count));
    draw_.reset(count);
    if (s.question_rs) {
        s.question_rs->move_first();
    }
    pass_count_ = 0;
    labels_bound_ = true;
    copy_record_to_labels();
    if (count > 0) {
        show_question();
    } else {
        // A pass without questions (an empty subject): nothing to answer and nothing to skip, by
        // any way in, the keyboard and assistive actions included.
        hide_rows();
        set_skip_available(false);
        txt->clear();
        lbl[8]->setText("出題する問題がありません");
        lbl[8]->show();
    }
    clock_.start(time_of_day_text(s.time_of_day()));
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
    app::AppState& s = state();
    application_.close_figure_window();
    s.current_subject = request.subject;
    s.close_question_rs();
    s.question_rs = data::open_recordset(*s.db_connection, request.subject);
    // The whole subject starts clear, so that a redo pass afterwards holds only this pass's
    // wrong answers.
    reset_marks(*s.db_connection, *s.question_rs, MarkReset::wrong_and_skipped);
    s.question_rs->keep_only(data::field::question_id, request.questions);
    s.question_total = s.question_rs->record_count();
    s.order_by_number = s.settings().flag(data::field::question_order);
    s.redo_wrong = false;
    cmd[6]->show();
    start_pass();
    lbl[8]->setText("苦手な問題を練習しています");
    lbl[8]->show();
}

void PracticeWindow::choose_current_question() {
    app::AppState& s = state();
    if (s.order_by_number) {
        return;
    }
    const int position = draw_.draw(*s.random);
    if (position >= 0) {
        s.question_rs->move_to(position);
        copy_record_to_labels();
    }
}

void PracticeWindow::place_row(int k, int row) { place_answer_row(cmd[k], lbl[k], row); }

void PracticeWindow::set_choice_font() {
    const bool fixed = state().question_rs->flag(data::field::fixed_pitch);
    for (int k = 1; k <= 5; ++k) {
        practice::set_choice_font(lbl[k], fixed);
    }
}

void PracticeWindow::show_question() {
    app::AppState& s = state();
    choose_current_question();
    // The choice font is chosen before the rows are laid out, so that a label is centred on
    // its button by the height it will really have.
    set_choice_font();
    const bool five_choices = !lbl[5]->text().isEmpty();
    if (s.order_by_number) {
        for (int k = 1; k <= 5; ++k) {
            place_row(k, k);
        }
    } else {
        const std::vector<int> rows = shuffle_rows(five_choices ? 5 : 4, *s.random);
        for (int k = 1; k <= 5; ++k) {
            place_row(k, rows[size_t(k)] > 0 ? rows[size_t(k)] : k);
        }
    }
    application_.close_figure_window();
    s.figure_size = s.question_rs->value(data::field::figure).toByteArray().size();
    if (s.figure_size > 0) {
        application_.show_figure_window();
    }
    ++pass_count_;
    s.recorder.question_shown(s.now());
    render_question_text();
    show_rows();
    // A question stored without a usable answer cannot be answered: it says so, and it can
    // always be skipped (in the skip phase: left), so that the pass still comes to its end.
    const bool answerable =
        is_answerable(s.question_rs->value(data::field::correct), five_choices ? 5 : 4);
    if (!answerable) {
        for (int k = 1; k <= 5; ++k) {
            cmd[k]->setEnabled(false);
        }
        note->setText(skip_phase_ ? "正解が登録されていないため回答できません。スキップで次へ進みます"
                                  : "正解が登録されていないため回答できません。スキップしてください");
        note->show();
    }
    set_skip_available(!skip_phase_ || !answerable);
}

void PracticeWindow::set_skip_available(bool available) {
    cmd[6]->setVisible(available);
    cmd[6]->setEnabled(available);
}

bool PracticeWindow::on_question() const {
    const data::Recordset* rs = state_const().question_rs.get();
    return rs && !rs->bof() && !rs->eof();
}

void PracticeWindow::show_rows() {
    const QColor answer = ui::colour_from_value(state().settings().value(data::field::answer_colour).toLongLong());
    for (int k = 1; k <= 5; ++k) {
        const bool present = k < 5 || !lbl[5]->text().isEmpty();
        ui::set_text_colour(lbl[k], answer);
        lbl[k]->setVisible(present);
        cmd[k]->setVisible(present);
        cmd[k]->setEnabled(present);
    }
}

void PracticeWindow::hide_rows() {
    for (int k = 1; k <= 5; ++k) {
        lbl[k]->hide();
        cmd[k]->hide();
        cmd[k]->setEnabled(false);  // a hidden button still answers an assistive "press"
        cmd[k]->setText(QString::number(k));
    }
    note->hide();
    txt->hide();
}

void PracticeWindow::render_question_text() { render_question(txt, lbl[0]->text(), state().settings()); }

void PracticeWindow::cmd_click(int i) {
    if (i == 0) {
        quit_clicked();
    } else if (i == 6) {
        skip_question();
    } else {
        answer(i);
    }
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
    if (!on_question()) {
        return;
    }
    if (skip_phase_) {
        // Only a question that cannot be answered offers the skip button here: it is left as
        // not answered, and counts as wrong in the result.
        mark_and_record({{data::field::skip, false}, {data::field::check, true}}, study::Outcome::skipped);
    } else {
        mark_and_record({{data::field::skip, true}}, study::Outcome::skipped);
    }
    next_question();
}

void PracticeWindow::mark_and_record(std::initializer_list<std::pair<QString, bool>> marks, study::Outcome outcome) {
    app::AppState& s = state();
    data::Recordset& rs = *s.question_rs;
    // The mark and the study record reach the file in one commit: both or neither.
    data::Transaction transaction(*s.db_connection);
    for (const auto& [mark, value] : marks) {
        rs.set_value(mark, value);
    }
    rs.update();
    bool has_id = false;
    const qint64 id = rs.value(data::field::question_id).toLongLong(&has_id);
    if (has_id) {
        s.recorder.answered(*s.db_connection, s.current_subject, id, outcome, s.now());
    }
    transaction.commit();
}

void PracticeWindow::answer(int k) {
    if (!on_question()) {
        return;
    }
    app::AppState& s = state();
    data::Recordset& rs = *s.question_rs;
    if (is_correct_choice(rs.value(data::field::correct), k)) {
        cmd[k]->setEnabled(false);
        mark_and_record({{data::field::skip, false}}, study::Outcome::right);
        lbl[7]->setText(progress_step(lbl[7]->text(), 1, rs.record_count()));
        next_question();
        return;
    }
    if (s.settings().flag(data::field::error_character)) {
        show_error_character();
    }
    cmd[k]->setEnabled(false);
    ui::set_text_colour(lbl[k], QColor(128, 128, 128));
    mark_and_record({{data::field::check, true}}, study::Outcome::wrong);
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

void PracticeWindow::next_question() {
    app::AppState& s = state();
    application_.close_figure_window();
    hide_rows();
    data::Recordset& rs = *s.question_rs;
    if (pass_count_ < rs.record_count()) {
        rs.move_next();
        copy_record_to_labels();
        show_question();
        return;
    }
    for (rs.move_first(); !rs.eof() && !rs.flag(data::field::skip); rs.move_next()) {
    }
    if (!rs.eof()) {
        copy_record_to_labels();
        lbl[8]->setText("スキップした問題をやり直しています");
        lbl[8]->show();
        skip_phase_ = true;
        s.order_by_number = true;
        show_question();
        return;
    }
    if (!finish_pass()) {
        return;
    }
    clear_marks_of_question_set();
    start_pass();
}

// The end of a pass: the counts, the result window, then a redo pass or another subject.
// False when nothing more is to be done here (a redo pass has started, or the program ends).
bool PracticeWindow::finish_pass() {
    app::AppState& s = state();
    data::Recordset& rs = *s.question_rs;
    lbl[7]->setText(progress_step(lbl[7]->text(), -1, rs.record_count()));
    s.result_total = rs.record_count();
    s.result_correct = 0;
    for (rs.move_first(); !rs.eof(); rs.move_next()) {
        if (!rs.flag(data::field::check)) {
            ++s.result_correct;
        }
    }
    s.result_wrong = s.result_total - s.result_correct;
    timer[0].stop();
    application_.exec_result_form();
    if (!s.db_connection) {
        return false;  // the result window ended the program
    }
    if (s.redo_wrong) {
        s.order_by_number = true;
        start_pass();  // a redo pass may be skipped through like any other
        return false;
    }
    application_.exec_subject_form();
    return s.db_connection != nullptr;
}

}  // namespace practice
