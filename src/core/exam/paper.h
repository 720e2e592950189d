#pragma once

#include <QString>
#include <vector>

#include "core/common/dealt_question.h"
#include "core/common/random_source.h"

namespace exam {

// One question of a paper: the question as dealt (its place in the subject's question set, its
// right answer, the rows of its choices) and what the candidate has done with it. A paper holds
// only questions with a usable answer.
struct PaperQuestion : practice::DealtQuestion {
    int given = 0;         // the choice given (1..5); 0 while unanswered
    bool flagged = false;  // "見直し"
    qint64 seconds = 0;    // time the question stood on screen while the paper ran

    bool answered() const { return given != 0; }
    bool right() const { return given != 0 && given == correct; }
};

// `wanted` positions out of a question set of `bank_size`, each at most once, in the order they
// were drawn; the whole set (shuffled) when it holds fewer.
std::vector<int> draw_positions(int bank_size, int wanted, practice::RandomSource& random);

// A paper being sat: answers can be given, changed and flagged until it is handed in; then it is
// fixed and can only be scored.
class Paper {
public:
    explicit Paper(std::vector<PaperQuestion> questions) : questions_(std::move(questions)) {}

    int size() const { return int(questions_.size()); }
    const PaperQuestion& question(int i) const { return questions_.at(size_t(i)); }

    // Gives (or changes) the answer of question i; ignored once handed in or for an absent choice.
    void answer(int i, int choice);
    void set_flagged(int i, bool flagged);
    // Adds time spent on question i; ignored once handed in.
    void spend(int i, qint64 seconds);
    void hand_in() { handed_in_ = true; }
    bool handed_in() const { return handed_in_; }

    int unanswered() const;
    int correct_count() const;
    // Points out of 100: each question is worth 100 / size, the sum rounded down.
    int score() const;
    // The exact sum reaches the pass mark.
    bool passed(int pass_mark) const;

private:
    std::vector<PaperQuestion> questions_;
    bool handed_in_ = false;
};

// The question asked before a paper is handed in: how many questions are still open, or that
// every one has an answer.
QString hand_in_prompt(int unanswered);

}  // namespace exam
