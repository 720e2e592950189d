#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <set>

#include "core/common/dealt_question.h"
#include "core/common/elapsed_clock.h"
#include "core/practice/pass_setup.h"
#include "core/common/question_draw.h"
#include "core/study/study_record.h"

namespace data {
class Connection;
class Recordset;
}  // namespace data

namespace practice {

// The counts a finished pass ends with.
struct PassResult {
    int total = 0;
    int correct = 0;
    int wrong = 0;
};

// One pass over a question set, without a window: which question is dealt and how, answers by
// row, skips, the phase, progress and the clock. Every answer and skip writes the question's
// marks (チェック, スキップ) and its study-record row in one transaction.
//
// The question set belongs to the caller; the pass keeps its cursor on the question dealt, so
// that others reading the set (the figure, the editor) see the same question.
class PracticePass {
public:
    enum class Phase {
        main,           // each question once, in number order or drawn at random
        skipped_again,  // the skipped questions come back, in number order
        empty,          // nothing to ask
        over,           // every question was answered; the result is ready
    };
    enum class Answer { right, wrong, ignored };

    PracticePass(data::Connection& connection, RandomSource& random, std::function<QDateTime()> now);

    // Starts a pass over `questions` (none: an empty pass), dealing the first question.
    // `time_text` ("hh:mm:ss") is the time of day the clock starts from.
    void start(data::Recordset* questions, const QString& subject, const PassSetup& setup,
               const QString& time_text);

    Phase phase() const { return phase_; }
    bool on_question() const { return phase_ == Phase::main || phase_ == Phase::skipped_again; }
    const DealtQuestion& current() const { return current_; }
    // Whether choice k was tried and found wrong while the current question has stood.
    bool struck(int choice) const { return struck_.count(choice) > 0; }
    // In the main phase any question can be skipped; when the skipped ones come back, only one
    // that cannot be answered can (it is then left, and counts as wrong).
    bool can_skip() const;

    // Answers with the choice that stands in `row`. A right answer deals the next question (or
    // ends the pass); a wrong one strikes the choice and keeps the question.
    Answer answer_row(int row);
    Answer answer_choice(int choice);
    // False when nothing was skipped.
    bool skip();

    // "k/N": k names the question being worked on, N the size of the pass.
    int progress() const { return progress_; }
    int total() const { return total_; }
    // How many times a question has been dealt in this pass.
    int dealt_count() const { return dealt_count_; }
    const PassSetup& setup() const { return setup_; }
    // The result of the pass once it is over.
    const PassResult& result() const { return result_; }

    // The pass that follows when the subject is read again (after the editor or an import):
    // every question, in the order this pass ended with.
    PassSetup restart_setup() const;
    // The wrong ones again, always in number order.
    PassSetup wrong_again_setup() const;

    // One clock tick at the time of day `time_text`; true when a second was added.
    bool tick(const QString& time_text) { return clock_.tick(time_text); }
    const ElapsedClock& clock() const { return clock_; }

    study::PassRecorder& recorder() { return recorder_; }

private:
    void deal(int position);
    void advance();
    void write(std::initializer_list<std::pair<QString, bool>> marks, study::Outcome outcome, int picked = 0);
    void finish();

    data::Connection& connection_;
    RandomSource& random_;
    std::function<QDateTime()> now_;
    data::Recordset* questions_ = nullptr;
    QString subject_;
    PassSetup setup_;
    Phase phase_ = Phase::empty;
    DealtQuestion current_;
    std::set<int> struck_;
    QuestionDraw draw_;
    ElapsedClock clock_;
    study::PassRecorder recorder_;
    PassResult result_;
    int total_ = 0;
    int progress_ = 0;
    int dealt_count_ = 0;
};

}  // namespace practice
