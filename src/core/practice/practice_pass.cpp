/*
 * Runs one practice pass over a borrowed recordset that must stay valid for the pass. start deals
 * the first question. Each right answer or skip writes the row's marks and a study record in one
 * transaction, then advances. After the main run, rows still marked skip come back one at a time,
 * until finish counts the result. The phase goes main, skipped_again, over, or empty for no
 * questions.
 */
#include "core/practice/practice_pass.h"

#include "core/data/connection.h"
#include "core/data/question_reading.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"

namespace practice {

PracticePass::PracticePass(data::Connection& connection, RandomSource& random, std::function<QDateTime()> now)
    : connection_(connection), random_(random), now_(std::move(now)) {}

void PracticePass::start(data::Recordset* questions, const QString& subject, const PassSetup& setup,
                         const QString& time_text) {
    questions_ = questions;
    subject_ = subject;
    setup_ = setup;
    recorder_.start_pass();
    // A null recordset gives zero questions and the empty phase. progress_ starts at 1 because it
    // counts the question on screen.
    total_ = questions ? questions->record_count() : 0;
    progress_ = 1;
    dealt_count_ = 0;
    result_ = {};
    draw_.reset(total_);
    current_ = {};
    struck_.clear();
    if (questions) {
        questions->move_first();
    }
    if (total_ > 0) {
        phase_ = Phase::main;
        deal(setup_.dealt_in_sequence() ? 0 : draw_.draw(random_));
    } else {
        phase_ = Phase::empty;
    }
    clock_.start(time_text);
}

bool PracticePass::can_skip() const {
    return phase_ == Phase::main || (phase_ == Phase::skipped_again && !current_.answerable());
}

PracticePass::Answer PracticePass::answer_row(int row) { return answer_choice(current_.choice_in_row(row)); }

PracticePass::Answer PracticePass::answer_choice(int choice) {
    // A struck choice is ignored, so choosing the same wrong answer again writes nothing.
    if (!on_question() || !current_.answerable() || choice < 1 || choice > current_.choice_count || struck(choice)) {
        return Answer::ignored;
    }
    if (choice == current_.correct) {
        write({{data::field::skip, false}}, study::Outcome::right, choice);
        ++progress_;
        advance();
        return Answer::right;
    }
    struck_.insert(choice);
    // A wrong answer marks the row checked and stays on the question with that choice struck. Only
    // a right answer clears skip and moves on.
    write({{data::field::check, true}}, study::Outcome::wrong, choice);
    return Answer::wrong;
}

bool PracticePass::skip() {
    if (!on_question() || !can_skip()) {
        return false;
    }
    if (phase_ == Phase::skipped_again) {
        // A question that cannot be answered is left as not answered: wrong in the result.
        write({{data::field::skip, false}, {data::field::check, true}}, study::Outcome::skipped);
    } else {
        write({{data::field::skip, true}}, study::Outcome::skipped);
    }
    advance();
    return true;
}

PassSetup PracticePass::restart_setup() const {
    PassSetup next;
    next.order_by_number = setup_.order_by_number;
    return next;
}

PassSetup PracticePass::wrong_again_setup() const {
    PassSetup next;
    next.kind = PassSetup::Kind::wrong_again;
    next.order_by_number = true;
    return next;
}

void PracticePass::deal(int position) {
    questions_->move_to(position);
    current_ = data::read_question(*questions_, position);
    if (!setup_.order_by_number) {
        shuffle_rows(current_, random_);
    }
    struck_.clear();
    ++dealt_count_;
    recorder_.question_shown(now_());
}

void PracticePass::advance() {
    if (phase_ == Phase::main && dealt_count_ < total_) {
        deal(setup_.dealt_in_sequence() ? dealt_count_ : draw_.draw(random_));
        return;
    }
    // Once every question is dealt, the lowest row still marked skip is dealt again. A right
    // answer or skip there clears the mark, so this loop ends.
    for (int position = 0; position < total_; ++position) {
        if (questions_->flag_at(position, data::field::skip)) {
            phase_ = Phase::skipped_again;
            // The skipped questions come back by number, and the order stays so afterwards.
            setup_.order_by_number = true;
            deal(position);
            return;
        }
    }
    finish();
}

void PracticePass::write(std::initializer_list<std::pair<QString, bool>> marks, study::Outcome outcome,
                         int picked) {
    // The marks and the study record reach the file in one commit: both or neither.
    data::Transaction transaction(connection_);
    // The row is chosen again by the question's own position, since the cursor may have moved.
    questions_->move_to(current_.position);
    for (const auto& [mark, value] : marks) {
        questions_->set_value(mark, value);
    }
    questions_->update();
    if (current_.has_id) {
        recorder_.answered(connection_, subject_, current_.question_id, outcome, now_(), picked);
    }
    transaction.commit();
}

void PracticePass::finish() {
    // progress_ ran one ahead of the questions answered. Correct counts rows never checked.
    --progress_;
    result_.total = total_;
    for (int position = 0; position < total_; ++position) {
        result_.correct += questions_->flag_at(position, data::field::check) ? 0 : 1;
    }
    result_.wrong = result_.total - result_.correct;
    phase_ = Phase::over;
    current_ = {};
    // Leaves the cursor past the last row.
    questions_->move_to(total_);
}

}  // namespace practice
