#pragma once

#include <QVariant>
#include <vector>

#include "practice/random_source.h"

namespace exam {

// One question of a paper: where it stands in the subject's question set, its right answer, the
// rows its choices were dealt to, and what the candidate has done with it.
struct PaperQuestion {
    int position = 0;
    qint64 question_id = 0;  // the question's identity, for the study record
    QVariant correct;
    int choice_count = 4;
    std::vector<int> rows;  // rows[k]: the row (1..5) choice k stands in; 0 when it is absent
    int given = 0;          // the choice given (1..5); 0 while unanswered
    bool flagged = false;   // "見直し"
    qint64 seconds = 0;     // time the question stood on screen while the paper ran

    // The choice that stands in `row`; 0 when none does.
    int choice_in_row(int row) const;
    bool answered() const { return given != 0; }
    bool right() const;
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

}  // namespace exam
