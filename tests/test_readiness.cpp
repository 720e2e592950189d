// The readiness forecast: each question's chance, the score distribution of a drawn paper, the
// replay by day and the back-test, checked against brute force and a simulated trainee.
#include <QtTest>
#include <cmath>
#include <random>

#include "core/study/readiness.h"

using namespace study;

namespace {

// The distribution of the number right on a paper of n drawn from `chances`, by listing every
// draw and every outcome of it.
std::vector<double> by_enumeration(const std::vector<double>& chances, int n) {
    const int m = int(chances.size());
    std::vector<double> counts(size_t(n) + 1, 0.0);
    int draws = 0;
    for (int subset = 0; subset < (1 << m); ++subset) {
        if (__builtin_popcount(unsigned(subset)) != n) {
            continue;
        }
        ++draws;
        std::vector<double> right(size_t(n) + 1, 0.0);
        right[0] = 1;
        for (int i = 0; i < m; ++i) {
            if (!(subset & (1 << i))) {
                continue;
            }
            for (int k = n; k >= 0; --k) {
                right[size_t(k)] = right[size_t(k)] * (1 - chances[size_t(i)]) +
                                   (k > 0 ? right[size_t(k) - 1] * chances[size_t(i)] : 0.0);
            }
        }
        for (int k = 0; k <= n; ++k) {
            counts[size_t(k)] += right[size_t(k)];
        }
    }
    for (double& c : counts) {
        c /= draws;
    }
    return counts;
}

QuestionFacts fact(qint64 id, int choices = 4, bool answerable = true) { return {id, choices, answerable}; }

}  // namespace

class TestReadiness : public QObject {
    Q_OBJECT

private slots:
    void a_drawn_paper_scores_as_every_draw_would() {
        struct Case {
            const char* name;
            std::vector<double> chances;
            int n;
            int pass_mark;
        };
        const Case cases[] = {
            {"every question drawn", {0.2, 0.5, 0.9}, 3, 70},
            {"two of five", {0.1, 0.95, 0.5, 0.6, 0.3}, 2, 50},
            {"four of seven", {0.25, 0.25, 1.0, 0.0, 0.8, 0.7, 0.4}, 4, 70},
            {"one of three", {0.3, 0.6, 0.9}, 1, 100},
        };
        for (const Case& c : cases) {
            const ScoreForecast f = forecast_paper(c.chances, {c.n, c.pass_mark});
            const std::vector<double> expected = by_enumeration(c.chances, c.n);
            QCOMPARE(f.paper_size, c.n);
            QCOMPARE(f.right_count.size(), expected.size());
            double pass = 0;
            double mean = 0;
            for (int k = 0; k <= c.n; ++k) {
                QVERIFY2(std::abs(f.right_count[size_t(k)] - expected[size_t(k)]) < 1e-12, c.name);
                pass += k * 100 >= c.pass_mark * c.n ? expected[size_t(k)] : 0;
                mean += k * expected[size_t(k)];
            }
            QVERIFY2(std::abs(f.pass_probability - pass) < 1e-12, c.name);
            QVERIFY2(std::abs(f.expected_score - 100 * mean / c.n) < 1e-9, c.name);
        }
    }

    void the_pass_chance_comes_from_the_spread_not_the_mean() {
        // Twenty questions each at 0.75: the mean is 75 points, above a pass mark of 70, yet a
        // paper falls below 14 right about a fifth of the time (binomial, 20 at 0.75: P(≥14) = 0.7858).
        const ScoreForecast f = forecast_paper(std::vector<double>(200, 0.75), {20, 70});
        QVERIFY(std::abs(f.expected_score - 75) < 1e-9);
        QVERIFY2(std::abs(f.pass_probability - 0.7858) < 0.01, qPrintable(QString::number(f.pass_probability)));
        // Sure answers, none, and a subject smaller than the paper.
        QCOMPARE(forecast_paper(std::vector<double>(30, 1.0), {20, 70}).pass_probability, 1.0);
        QCOMPARE(forecast_paper(std::vector<double>(30, 0.0), {20, 70}).pass_probability, 0.0);
        const ScoreForecast small = forecast_paper({1.0, 1.0, 0.0}, {20, 70});
        QCOMPARE(small.paper_size, 3);
        QCOMPARE(small.pass_probability, 0.0);
        QCOMPARE(forecast_paper({}, {20, 70}).paper_size, 0);
    }

    void a_question_s_chance_is_recall_or_a_guess() {
        const MemoryModel model;
        FirstAnswers none;
        QCOMPARE(chance_of_right(model, nullptr, 4, none, 100), 0.25);
        QCOMPARE(chance_of_right(model, nullptr, 5, none, 100), 0.2);
        FirstAnswers some;
        some.add(true);
        some.add(true);
        some.add(false);
        QCOMPARE(chance_of_right(model, nullptr, 4, some, 100), 2.0 / 3.0);
        const QuestionMemory memory = replay(model, {{100, Grade::good}});
        // On the day of the answer recall is sure; a stability later it is 90 %, and a guess
        // among four takes a quarter of the rest.
        QCOMPARE(chance_of_right(model, &memory, 4, some, 100), 1.0);
        const double later = chance_of_right(model, &memory, 4, some, 100 + qint64(std::round(memory.state.stability)));
        const double recall = model.retrievability(std::round(memory.state.stability), memory.state.stability);
        QVERIFY(std::abs(later - (recall + (1 - recall) / 4)) < 1e-12);
    }

    // The chart's days: the score as each day ended, today as it stands. Unanswerable questions
    // are never dealt and count for nothing; the memories are the replay of the answers.
    void the_days_show_the_score_as_each_day_ended() {
        const MemoryModel model;
        const std::vector<QuestionFacts> questions{fact(1), fact(2), fact(3, 4, false)};
        const qint64 today = 1000;
        const std::vector<RecordedAnswer> answers{{1, 997, true}, {2, 997, false}, {2, 997, true}, {1, 999, true}};
        const Readiness r = assess(questions, answers, {20, 70}, today, 5, model);
        QCOMPARE(r.expected_by_day.size(), size_t(5));
        QCOMPARE(r.expected_by_day[0], 25.0);  // day 996: nothing answered, a guess among four
        QCOMPARE(r.expected_by_day[1], 100.0);  // day 997: both just answered right at last
        QVERIFY(r.expected_by_day[2] < 100.0);  // day 998: forgetting
        // Day 999: question 1 just answered again, question 2 two days on.
        const QuestionMemory two = replay(model, {{997, Grade::again}, {997, Grade::good}});
        const double recall_two = model.retrievability(2, two.state.stability);
        QVERIFY(std::abs(r.expected_by_day[3] - 100 * (1 + recall_two + (1 - recall_two) / 4) / 2) < 1e-9);
        QCOMPARE(r.expected_by_day[4], r.today.expected_score);
        QCOMPARE(r.today.paper_size, 2);
        QCOMPARE(r.answers, 4);
        QCOMPARE(r.memories.size(), 2);
        QVERIFY(r.thin());
        const QuestionMemory one = replay(model, {{997, Grade::good}, {999, Grade::good}});
        QCOMPARE(r.memories[1].state.stability, one.state.stability);
        QCOMPARE(r.memories[1].last_day, qint64(999));
        // Predicted: both first answers and the first answer of question 1 on day 999, never the
        // second answer of question 2 on day 997.
        QCOMPARE(r.calibration.predicted, 3);
    }

    // A trainee whose answers follow the model's own forgetting curve, plus a guess among four,
    // and who knows about 55 % of new questions: the back-test's mean forecast lands within two
    // points of the rate actually seen, and it beats a constant rate.
    void the_back_test_is_calibrated_on_a_simulated_trainee() {
        const MemoryModel model;
        std::mt19937 random(20261213);
        std::uniform_real_distribution<double> uniform(0, 1);
        const int question_count = 300;
        std::vector<QuestionFacts> questions;
        for (int q = 1; q <= question_count; ++q) {
            questions.push_back(fact(q));
        }
        std::vector<RecordedAnswer> answers;
        std::vector<QuestionMemory> truth(size_t(question_count) + 1);
        for (qint64 day = 1; day <= 90; ++day) {
            for (int q = 1; q <= question_count; ++q) {
                QuestionMemory& m = truth[size_t(q)];
                // A new question now and then; a known one when it is due for 85 %, with a bit of chance.
                const bool study = m.reviews == 0 ? uniform(random) < 0.04
                                                  : day >= m.last_day + model.interval(m.state.stability, 0.85) ||
                                                        uniform(random) < 0.03;
                if (!study) {
                    continue;
                }
                const double recall =
                    m.reviews == 0 ? 0.55 : model.retrievability(double(day - m.last_day), m.state.stability);
                const bool right = uniform(random) < recall + (m.reviews == 0 ? 0 : (1 - recall) / 4);
                answers.push_back({q, day, right});
                m.add(model, {day, right ? Grade::good : Grade::again});
            }
        }
        const Readiness r = assess(questions, answers, {20, 70}, 90, 30, model);
        QVERIFY(r.calibration.predicted > 1000);
        QVERIFY(!r.calibration_thin());
        QVERIFY2(std::abs(r.calibration.mean_chance - r.calibration.actual_rate) < 0.02,
                 qPrintable(QString("%1 vs %2").arg(r.calibration.mean_chance).arg(r.calibration.actual_rate)));
        QVERIFY2(r.calibration.log_loss < r.calibration.constant_log_loss,
                 qPrintable(QString("%1 vs %2").arg(r.calibration.log_loss).arg(r.calibration.constant_log_loss)));
    }
};

QTEST_GUILESS_MAIN(TestReadiness)
#include "test_readiness.moc"
