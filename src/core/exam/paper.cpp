/*
 * Draws a paper's questions, then records and scores the candidate's answers. Every mutator of
 * Paper stops taking effect after hand_in, while the counts keep reading the questions as they
 * stand.
 */
#include "core/exam/paper.h"

#include "core/common/question_draw.h"

namespace exam {

std::vector<int> draw_positions(int bank_size, int wanted, practice::RandomSource& random) {
    practice::QuestionDraw draw;
    draw.reset(bank_size);
    std::vector<int> positions;
    // Stops at `wanted` or when the set runs out, so a set of 3 with 10 wanted gives 3 positions.
    while (int(positions.size()) < wanted && !draw.exhausted()) {
        positions.push_back(draw.draw(random));
    }
    return positions;
}

void Paper::answer(int i, int choice) {
    PaperQuestion& q = questions_.at(size_t(i));
    // A bad index throws through at() even after hand-in.
    if (handed_in_ || choice < 1 || choice > q.choice_count) {
        return;
    }
    q.given = choice;
}

void Paper::set_flagged(int i, bool flagged) {
    if (!handed_in_) {
        questions_.at(size_t(i)).flagged = flagged;
    }
}

void Paper::spend(int i, qint64 seconds) {
    if (!handed_in_ && seconds > 0) {
        questions_.at(size_t(i)).seconds += seconds;
    }
}

int Paper::unanswered() const {
    int n = 0;
    for (const PaperQuestion& q : questions_) {
        n += q.answered() ? 0 : 1;
    }
    return n;
}

int Paper::correct_count() const {
    int n = 0;
    for (const PaperQuestion& q : questions_) {
        n += q.right() ? 1 : 0;
    }
    return n;
}

// Integer division rounds down: 2 right out of 3 gives 200 / 3 = 66.
int Paper::score() const { return questions_.empty() ? 0 : correct_count() * 100 / size(); }

bool Paper::passed(int pass_mark) const {
    // Cross-multiplying avoids rounding: 2 of 3 against a pass mark of 67 checks 200 >= 201, which
    // fails, while a mark of 66 checks 200 >= 198, which passes.
    return !questions_.empty() && correct_count() * 100 >= pass_mark * size();
}

QString hand_in_prompt(int unanswered) {
    const QString done = unanswered > 0 ? QString("未解答の問題は %1問です。").arg(unanswered)
                                        : QStringLiteral("すべての問題に解答しました。");
    return done + "\n提出して試験を終わりますか？  ";
}

}  // namespace exam
