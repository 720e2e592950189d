#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

namespace study {

// How well a trainee remembers one question, after the FSRS-6 memory model with its published
// default parameters. Stability is the number of days after which the chance of recalling the
// answer has fallen to 90 %; difficulty runs from 1 (easy) to 10 (hard).
enum class Grade { again = 1, hard = 2, good = 3, easy = 4 };

struct MemoryState {
    double stability = 0;
    double difficulty = 0;
};

struct MemoryParameters {
    std::array<double, 21> w{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                             0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                             1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
};

class MemoryModel {
public:
    static constexpr double minimum_stability = 0.001;
    static constexpr int longest_interval = 36500;

    explicit MemoryModel(const MemoryParameters& parameters = {});

    // The state after the first answer to a question.
    MemoryState first(Grade grade) const;
    // The state after one more answer, `elapsed_days` whole days after the one before (0: the same
    // day).
    MemoryState next(const MemoryState& state, Grade grade, qint64 elapsed_days) const;

    // The chance of recalling the answer `elapsed_days` after the last answer.
    double retrievability(double elapsed_days, double stability) const;
    // Days (not rounded) until the chance of recall falls to `desired_retention`.
    double days_to_retention(double stability, double desired_retention) const;
    // The days to fall to `desired_retention` per day of stability: they grow with it in
    // proportion, so a walk over many questions works this out once.
    double days_per_stability(double desired_retention) const;
    // Whole days until the chance of recall falls to `desired_retention`: at least 1, at most
    // `maximum`.
    qint64 interval(double stability, double desired_retention, qint64 maximum = longest_interval) const;

private:
    double initial_difficulty(Grade grade) const;
    double next_difficulty(double difficulty, Grade grade) const;
    double stability_after_pass(const MemoryState& state, double recall, Grade grade) const;
    double stability_after_lapse(const MemoryState& state, double recall) const;
    double stability_same_day(double stability, Grade grade) const;

    std::array<double, 21> w_;
    double decay_;
    double factor_;
};

// One answer of a question as the model reads it: the local calendar day (a Julian day number)
// and the grade (right: good, wrong: again).
struct Review {
    qint64 day = 0;
    Grade grade = Grade::good;
};

// What a replay of a question's answers leaves: the state and the day of the last answer.
struct QuestionMemory {
    MemoryState state;
    qint64 last_day = 0;
    int reviews = 0;

    // Takes one more answer. An answer dated before the last one (a clock set back) counts as
    // given the same day.
    void add(const MemoryModel& model, const Review& review);
};

// The answers in the order given (by day, earliest first).
QuestionMemory replay(const MemoryModel& model, const std::vector<Review>& reviews);

}  // namespace study
