/*
 * Computes the memory model's formulas from its 21 weights. The constructor derives the decay and
 * a factor from the last weight, which the recall, retention and interval functions share. first
 * and next build a question's state, next choosing the same-day, lapse or pass formula by elapsed
 * days and grade. QuestionMemory::add and replay fold a question's answers through first and next
 * in order.
 */
#include "core/study/memory_model.h"

#include <algorithm>
#include <cmath>

namespace study {

namespace {

double grade_value(Grade grade) { return double(int(grade)); }

}  // namespace

MemoryModel::MemoryModel(const MemoryParameters& parameters) : w_(parameters.w) {
    decay_ = -w_[20];
    // Chosen so that (1 + factor_)^decay_ = 0.9, which makes the recall chance exactly 90 % when
    // the elapsed days equal the stability.
    factor_ = std::pow(0.9, 1.0 / decay_) - 1.0;
}

double MemoryModel::retrievability(double elapsed_days, double stability) const {
    // A stability of zero or less gives no chance of recall and avoids dividing by zero.
    if (stability <= 0) {
        return 0;
    }
    return std::pow(1.0 + factor_ * std::max(0.0, elapsed_days) / stability, decay_);
}

double MemoryModel::days_per_stability(double desired_retention) const {
    // The recall formula solved for elapsed days at stability 1; at a desired retention of 0.9
    // this gives 1.
    return (std::pow(desired_retention, 1.0 / decay_) - 1.0) / factor_;
}

double MemoryModel::days_to_retention(double stability, double desired_retention) const {
    return stability * days_per_stability(desired_retention);
}

qint64 MemoryModel::interval(double stability, double desired_retention, qint64 maximum) const {
    const double rounded = std::round(days_to_retention(stability, desired_retention));
    // The negated test also sends NaN, from a retention outside (0, 1), to one day.
    if (!(rounded >= 1)) {
        return 1;
    }
    // Comparing as doubles before the cast keeps huge values from overflowing qint64.
    return rounded >= double(maximum) ? maximum : qint64(rounded);
}

double MemoryModel::initial_difficulty(Grade grade) const {
    // With the default weights, again gives w4 = 6.4133; easy gives 6.4133 − e^2.5002 + 1 ≈ −4.77,
    // which first() clamps to 1.
    return w_[4] - std::exp(w_[5] * (grade_value(grade) - 1)) + 1;
}

double MemoryModel::next_difficulty(double difficulty, Grade grade) const {
    // Good leaves the difficulty as it was; again adds 2·w6. The (10 − d)/9 factor shrinks rises
    // as the difficulty nears 10.
    const double change = -w_[6] * (grade_value(grade) - 3);
    const double damped = difficulty + change * (10 - difficulty) / 9;
    // A little of the way back to the difficulty of an easy first answer, every time.
    const double reverted = w_[7] * initial_difficulty(Grade::easy) + (1 - w_[7]) * damped;
    return std::clamp(reverted, 1.0, 10.0);
}

double MemoryModel::stability_after_pass(const MemoryState& state, double recall, Grade grade) const {
    const double hard = grade == Grade::hard ? w_[15] : 1.0;
    const double easy = grade == Grade::easy ? w_[16] : 1.0;
    // Growth is larger the lower the recall chance was, and smaller for higher stability and
    // difficulty.
    const double growth = std::exp(w_[8]) * (11 - state.difficulty) * std::pow(state.stability, -w_[9]) *
                          (std::exp(w_[10] * (1 - recall)) - 1) * hard * easy;
    return state.stability * (1 + growth);
}

double MemoryModel::stability_after_lapse(const MemoryState& state, double recall) const {
    const double relearned = w_[11] * std::pow(state.difficulty, -w_[12]) *
                             (std::pow(state.stability + 1, w_[13]) - 1) * std::exp(w_[14] * (1 - recall));
    // After a lapse the stability never exceeds the old stability divided by e^(w17·w18).
    return std::min(relearned, state.stability / std::exp(w_[17] * w_[18]));
}

double MemoryModel::stability_same_day(double stability, Grade grade) const {
    double growth = std::exp(w_[17] * (grade_value(grade) - 3 + w_[18])) * std::pow(stability, -w_[19]);
    // Good and easy never lower stability within a day; again and hard can.
    if (grade >= Grade::good) {
        growth = std::max(growth, 1.0);
    }
    return stability * growth;
}

MemoryState MemoryModel::first(Grade grade) const {
    // The first stability is the grade's own weight, e.g. good gives w2 = 2.3065 days.
    return {std::max(w_[size_t(int(grade) - 1)], minimum_stability),
            std::clamp(initial_difficulty(grade), 1.0, 10.0)};
}

MemoryState MemoryModel::next(const MemoryState& state, Grade grade, qint64 elapsed_days) const {
    double stability;
    if (elapsed_days <= 0) {
        stability = stability_same_day(state.stability, grade);
    } else {
        const double recall = retrievability(double(elapsed_days), state.stability);
        stability = grade == Grade::again ? stability_after_lapse(state, recall)
                                          : stability_after_pass(state, recall, grade);
    }
    // Stability moves with the difficulty the question had before this answer.
    return {std::max(stability, minimum_stability), next_difficulty(state.difficulty, grade)};
}

void QuestionMemory::add(const MemoryModel& model, const Review& review) {
    // Negative gaps are clamped to 0, so they go through the same-day formula.
    state = reviews == 0 ? model.first(review.grade)
                         : model.next(state, review.grade, std::max<qint64>(0, review.day - last_day));
    // An answer dated earlier does not move the last day back.
    last_day = reviews == 0 ? review.day : std::max(last_day, review.day);
    ++reviews;
}

QuestionMemory replay(const MemoryModel& model, const std::vector<Review>& reviews) {
    QuestionMemory memory;
    for (const Review& r : reviews) {
        memory.add(model, r);
    }
    return memory;
}

}  // namespace study
