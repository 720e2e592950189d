/*
 * Checks the memory model against fixed expected figures: the state after a first answer of each
 * grade, the state after replaying a six-answer history, the interval for each desired retention,
 * and the shape of the retrievability curve. Each test builds its own MemoryModel and calls first,
 * next, replay, interval or retrievability directly, so no test depends on another's state. The
 * model uses default parameters unless a data row changes them. Each figure is compared with
 * near() at a tolerance that fits how many digits it carries.
 */
#include <QTest>
#include <cmath>
#include <limits>

#include "core/study/memory_model.h"

using study::Grade;
using study::MemoryModel;
using study::MemoryParameters;
using study::Review;

namespace {

// The tolerance is absolute and inclusive, so each check can say how many digits of its figure it
// trusts.
bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// Again, then five Goods, each 0, 0, 1, 3, 8 and 21 days after the answer before.
std::vector<Review> published_history() {
    // The gaps are added to a running day number, so the answers fall on days 2461000, 2461000,
    // 2461001, 2461004, 2461012 and 2461033. The last of these is the last_day the replay test
    // expects.
    const std::array<Grade, 6> grades{Grade::again, Grade::good, Grade::good, Grade::good, Grade::good, Grade::good};
    const std::array<qint64, 6> gaps{0, 0, 1, 3, 8, 21};
    std::vector<Review> reviews;
    qint64 day = 2461000;
    for (size_t i = 0; i < grades.size(); ++i) {
        day += gaps[i];
        reviews.push_back({day, grades[i]});
    }
    return reviews;
}

}  // namespace

class TestMemoryModel : public QObject {
    Q_OBJECT

private slots:
    // Grades are built from the ints 1 to 4 and looked up at index g - 1 in both arrays. The
    // easiest grade's difficulty of 1 is the same floor the ten-easy test reaches.
    void first_answer_of_each_grade() {
        const MemoryModel model;
        const std::array<double, 4> stability{0.212, 1.2931, 2.3065, 8.2956};
        const std::array<double, 4> difficulty{6.4133, 5.11217071, 2.11810397, 1};
        for (int g = 1; g <= 4; ++g) {
            const study::MemoryState s = model.first(Grade(g));
            QVERIFY2(near(s.stability, stability[size_t(g - 1)], 1e-9), qPrintable(QString::number(g)));
            QVERIFY2(near(s.difficulty, difficulty[size_t(g - 1)], 1e-6), qPrintable(QString::number(g)));
        }
    }

    // The published history, with and without the same-day terms.
    void replayed_history_data() {
        QTest::addColumn<bool>("same_day_terms");
        QTest::addColumn<double>("stability");
        QTest::newRow("default parameters") << true << 53.62691;
        QTest::newRow("w17 = w18 = w19 = 0") << false << 53.335106;
    }
    // Only stability is expected to differ between the two rows. Difficulty, the review count and
    // the last day are checked against the same figures in both.
    void replayed_history() {
        QFETCH(bool, same_day_terms);
        QFETCH(double, stability);
        MemoryParameters parameters;
        if (!same_day_terms) {
            parameters.w[17] = parameters.w[18] = parameters.w[19] = 0;
        }
        const study::QuestionMemory memory = study::replay(MemoryModel(parameters), published_history());
        QVERIFY2(near(memory.state.stability, stability, 1e-4), qPrintable(QString::number(memory.state.stability, 'f', 7)));
        QVERIFY2(near(memory.state.difficulty, 6.3574867, 1e-4), qPrintable(QString::number(memory.state.difficulty, 'f', 7)));
        QCOMPARE(memory.reviews, 6);
        QCOMPARE(memory.last_day, 2461033);
    }

    void intervals_for_each_desired_retention() {
        const MemoryModel model;
        // The published values were worked out in single precision: the longest differs from the
        // double-precision one in its seventh digit.
        const std::array<qint64, 10> expected{3116766, 34793, 2508, 387, 90, 27, 9, 3, 1, 1};
        // Retention runs 0.1, 0.2 and so on up to 1.0, with a stability of 1 day. Passing the
        // largest qint64 as the cap leaves every interval unclamped.
        for (int i = 0; i < 10; ++i) {
            const double retention = (i + 1) / 10.0;
            const qint64 days = model.interval(1.0, retention, std::numeric_limits<qint64>::max());
            // The allowance is relative. For 3116766 it comes to about 6 days, while for the small
            // intervals it is below 1, so the day count must match exactly.
            QVERIFY2(std::abs(days - expected[size_t(i)]) <= expected[size_t(i)] * 2e-6,
                     qPrintable(QString("%1: %2").arg(retention).arg(days)));
        }
        // With the two-argument call the default cap applies, so the long interval at retention
        // 0.1 comes back as longest_interval.
        QCOMPARE(model.interval(1.0, 0.1), qint64(MemoryModel::longest_interval));  // clamped by default
    }

    void retrievability_is_ninety_percent_after_stability_days() {
        const MemoryModel model;
        // The same three points are checked for stabilities from half a day to 400 days: 0.9 when
        // the elapsed days equal the stability, lower at twice that, and exactly 1.0 when no time
        // has passed.
        for (double s : {0.5, 1.0, 12.0, 400.0}) {
            QVERIFY(near(model.retrievability(s, s), 0.9, 1e-12));
            QVERIFY(model.retrievability(2 * s, s) < 0.9);
            QCOMPARE(model.retrievability(0, s), 1.0);
        }
    }

    void ten_easy_answers_leave_the_lowest_difficulty() {
        const MemoryModel model;
        std::vector<Review> reviews;
        for (int i = 0; i < 10; ++i) {
            // The answers fall three days apart from day 100, and the difficulty must stay at the
            // floor of 1.0 through all ten.
            reviews.push_back({qint64(100 + 3 * i), Grade::easy});
        }
        QVERIFY(near(study::replay(model, reviews).state.difficulty, 1.0, 1e-12));
    }

    // A right answer on the day after never lowers stability; a wrong one never raises it.
    void right_answers_grow_stability_and_wrong_ones_shrink_it() {
        const MemoryModel model;
        study::MemoryState s = model.first(Grade::good);
        // Each gap is applied to the same first Good state rather than chained, so every pair is
        // one step from a known start. A gap of 0 covers a same-day answer.
        for (qint64 gap : {0, 1, 4, 30}) {
            const study::MemoryState right = model.next(s, Grade::good, gap);
            const study::MemoryState wrong = model.next(s, Grade::again, gap);
            QVERIFY(right.stability >= s.stability);
            QVERIFY(wrong.stability <= s.stability);
            QVERIFY(wrong.difficulty > right.difficulty);
        }
    }

    void nothing_answered_leaves_nothing() {
        const study::QuestionMemory memory = study::replay(MemoryModel(), {});
        QCOMPARE(memory.reviews, 0);
        QCOMPARE(memory.state.stability, 0.0);
        // With a stability of 0, which is what an empty replay leaves, the retrievability is
        // expected to be exactly 0 whatever the elapsed days.
        QCOMPARE(MemoryModel().retrievability(3, 0), 0.0);
    }
};

// Runs without a GUI application, since the model uses no widgets.
QTEST_GUILESS_MAIN(TestMemoryModel)
#include "test_memory_model.moc"
