// A practice pass without a window: dealing, answers, skips, the phases, the result and the set-up
// of the pass that follows, on a real database file.
#include <QtTest>
#include <map>
#include <set>

#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/statement.h"
#include "core/practice/practice_pass.h"
#include "support/program_folder.h"
#include "support/seeded_random.h"

using namespace practice;
using testing_support::ProgramFolder;
using testing_support::SeededRandom;
using testing_support::test_password;
using Phase = PracticePass::Phase;
using Answer = PracticePass::Answer;

namespace {
// Every pass here reads this fixed moment as "now", so dates written to the record do not depend
// on when the test runs.
const QDateTime start_time(QDate(2026, 12, 1), QTime(9, 0));

// A subject of `count` questions; question n's right answer is choice 1 + n % 5.
struct Fixture {
    // Builds a question bank with `count` questions per subject. It applies `change` to the first
    // subject only, before the folder writes the bank to disk. It also captures that subject's
    // table name for later passes.
    explicit Fixture(int count = 5, std::function<void(data::BankSubject&)> change = {})
        : folder([&] {
              // The rest of the fixture uses only the first subject of this bank.
              std::vector<data::BankSubject> bank = testing_support::sample_bank(count);
              if (change) {
                  change(bank[0]);
              }
              subject = bank[0].table_name;
              return bank;
          }()),
          connection(data::Connection::open(folder.database(), test_password)),
          random(3),
          pass(*connection, random, [] { return start_time; }) {}

    // The fixture owns the recordset while the pass receives only a raw pointer, so `questions`
    // must outlive the pass's use of it. The "09:00:00" start text matches `start_time`, which the
    // clock test depends on.
    void start(PassSetup setup = {}) {
        questions = open_pass_questions(*connection, subject, setup);
        pass.start(questions.get(), subject, setup, "09:00:00");
    }
    // The wrong choice the current question offers first.
    int wrong_choice() const { return pass.current().correct == 1 ? 2 : 1; }
    // Because QCOMPARE sits in a void helper, a mismatch returns from this helper, but the test is
    // still marked failed.
    void answer_right() { QCOMPARE(pass.answer_choice(pass.current().correct), Answer::right); }
    // The number is stored as text; QString::toInt gives 0 for text that is not a number.
    int number() const { return pass.current().number.toInt(); }

    // The study record as written: question number (its identity here) → outcome.
    std::map<qint64, int> record() const {
        // The map is keyed by question id, so a second row for the same id would overwrite the
        // first. The tests therefore also show that the pass writes one outcome per question.
        std::map<qint64, int> rows;
        data::Statement s = connection->prepare("SELECT \"" + data::field::question_id + "\", \"" +
                                                data::field::outcome + "\" FROM \"" + data::table::study_record + "\"");
        while (s.step()) {
            rows[s.column(0).toLongLong()] = s.column(1).toInt();
        }
        return rows;
    }

    // Members are built in declaration order, and each relies on it: the subject string exists
    // before the folder's lambda assigns it, the connection opens the folder's database, and the
    // pass takes the connection and the random source by reference.
    QString subject;
    ProgramFolder folder;
    std::unique_ptr<data::Connection> connection;
    SeededRandom random;
    PracticePass pass;
    std::unique_ptr<data::Recordset> questions;
};
}  // namespace

// Each slot builds its own fixture, so every pass starts on a fresh database file and a fresh
// seed.
class TestPracticePass : public QObject {
    Q_OBJECT

private slots:
    // In number order the rows stay {0,1,…,5}, with row 0 before the five choices and each choice
    // in its own row. The wrong try on question 2 does not advance, so the loop still answers each
    // question right once. That question then counts as wrong, giving 4 correct and 1 wrong. Once
    // the phase is over, answers are ignored and skips are refused.
    void a_pass_in_number_order_deals_each_question_and_counts_the_result() {
        Fixture f;
        f.start();
        QCOMPARE(f.pass.phase(), Phase::main);
        QCOMPARE(f.pass.total(), 5);
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(f.number(), n);
            QCOMPARE(f.pass.progress(), n);
            QCOMPARE(f.pass.current().rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
            if (n == 2) {
                QCOMPARE(f.pass.answer_choice(f.wrong_choice()), Answer::wrong);
            }
            f.answer_right();
        }
        QCOMPARE(f.pass.phase(), Phase::over);
        QCOMPARE(f.pass.progress(), 5);  // "5/5" once over
        QCOMPARE(f.pass.result().total, 5);
        QCOMPARE(f.pass.result().correct, 4);
        QCOMPARE(f.pass.result().wrong, 1);
        QCOMPARE(f.pass.answer_choice(1), Answer::ignored);
        QVERIFY(!f.pass.skip());
    }

    // A wrong try marks the check flag on the question's row in the file (row 0 here). It records
    // the outcome only once, so the later right answer leaves outcome 1 for question 1.
    void a_wrong_try_keeps_the_question_and_strikes_the_choice() {
        Fixture f;
        f.start();
        const int wrong = f.wrong_choice();
        QCOMPARE(f.pass.answer_choice(wrong), Answer::wrong);
        QCOMPARE(f.number(), 1);
        QVERIFY(f.pass.struck(wrong));
        QCOMPARE(f.pass.answer_choice(wrong), Answer::ignored);  // a struck choice is spent
        QCOMPARE(f.pass.progress(), 1);
        QVERIFY(f.questions->flag_at(0, data::field::check));  // the mark is in the file's row
        f.answer_right();
        QCOMPARE(f.number(), 2);
        QVERIFY(!f.pass.struck(wrong));  // the next question starts with every choice open
        QCOMPARE(f.record(), (std::map<qint64, int>{{1, 1}}));  // the first answer is kept
    }

    // `row_of` and `choice_in_row` are inverse maps for the shuffled deal. Row 0 carries no
    // choice, so answering it on the next question is ignored.
    void answering_by_row_follows_the_deal() {
        Fixture f;
        PassSetup random_order;
        random_order.order_by_number = false;
        f.start(random_order);
        const DealtQuestion q = f.pass.current();
        const int right_row = q.row_of(q.correct);
        QCOMPARE(q.choice_in_row(right_row), q.correct);
        QCOMPARE(f.pass.answer_row(right_row), Answer::right);
        QCOMPARE(f.pass.answer_row(0), Answer::ignored);
    }

    // With five questions dealt at random, the even ones (2 and 4) are skipped. When the main
    // phase ends, the pass switches its setup to number order and unshuffles the rows, so 2 comes
    // back before 4. A skipped question cannot be skipped again while it can still be answered.
    void skipped_questions_come_back_in_number_order() {
        Fixture f;
        PassSetup random_order;
        random_order.order_by_number = false;
        f.start(random_order);
        std::vector<int> skipped;
        for (int i = 0; i < 5; ++i) {
            if (f.number() % 2 == 0) {
                skipped.push_back(f.number());
                QVERIFY(f.pass.skip());
            } else {
                f.answer_right();
            }
        }
        QCOMPARE(f.pass.phase(), Phase::skipped_again);
        QVERIFY(f.pass.setup().order_by_number);
        QCOMPARE(f.number(), 2);
        QCOMPARE(f.pass.current().rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // rows in order again
        QVERIFY(!f.pass.can_skip());  // an answerable question cannot be skipped twice
        QVERIFY(!f.pass.skip());
        QCOMPARE(f.pass.answer_choice(f.wrong_choice()), Answer::wrong);
        f.answer_right();
        QCOMPARE(f.number(), 4);
        f.answer_right();
        QCOMPARE(f.pass.phase(), Phase::over);
        QCOMPARE(f.pass.result().wrong, 1);
        // The record holds each skipped question's first real answer: wrong for 2, right for 4.
        QCOMPARE(f.record()[2], int(study::Outcome::wrong));
        QCOMPARE(f.record()[4], int(study::Outcome::right));
        // The pass that follows a restart keeps the number order the skipped ones brought in.
        QVERIFY(f.pass.restart_setup().order_by_number);
        QCOMPARE(f.pass.restart_setup().kind, PassSetup::Kind::whole);
    }

    // Ten seeds over 12 questions check three things: no question is dealt twice, rows 1–5 are
    // always a permutation of the five choices, and at least one row moves somewhere in each pass.
    void random_order_deals_each_question_once() {
        for (unsigned seed = 1; seed <= 10; ++seed) {
            Fixture f(12);
            // Replaces the fixture's seed-3 source before `start`, so the deal uses this seed.
            f.random = SeededRandom(seed);
            PassSetup random_order;
            random_order.order_by_number = false;
            f.start(random_order);
            std::set<int> seen;
            std::set<int> rows_moved;
            while (f.pass.phase() == Phase::main) {
                seen.insert(f.number());
                const std::vector<int>& rows = f.pass.current().rows;
                QCOMPARE(std::set<int>(rows.begin() + 1, rows.end()), (std::set<int>{1, 2, 3, 4, 5}));
                for (int k = 1; k <= 5; ++k) {
                    if (rows[size_t(k)] != k) {
                        rows_moved.insert(k);
                    }
                }
                f.answer_right();
            }
            QCOMPARE(int(seen.size()), 12);
            QCOMPARE(f.pass.dealt_count(), 12);
            QVERIFY(!rows_moved.empty());
            QVERIFY(!f.pass.restart_setup().order_by_number);  // no skips: the order stays random
        }
    }

    // A question whose stored answer names none of its choices can always be skipped; when the
    // skipped ones come back it is left, and counts as wrong.
    void an_unanswerable_question_can_be_skipped_and_counts_as_wrong() {
        // Setting correct to 0 on bank index 1 makes question 2 unanswerable: all five choices are
        // ignored. Questions 1 and 3 are answered right. In the skipped_again phase, skipping
        // question 2 a second time ends the pass, giving 2 right, 1 wrong and a stored outcome of
        // skipped.
        Fixture f(3, [](data::BankSubject& s) { s.questions[1].correct = 0; });
        f.start();
        f.answer_right();
        QVERIFY(!f.pass.current().answerable());
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.pass.answer_choice(k), Answer::ignored);
        }
        QVERIFY(f.pass.skip());
        f.answer_right();
        QCOMPARE(f.pass.phase(), Phase::skipped_again);
        QCOMPARE(f.number(), 2);
        QVERIFY(f.pass.can_skip());
        QVERIFY(f.pass.skip());
        QCOMPARE(f.pass.phase(), Phase::over);
        QCOMPARE(f.pass.result().correct, 2);
        QCOMPARE(f.pass.result().wrong, 1);
        QCOMPARE(f.record()[2], int(study::Outcome::skipped));
    }

    // Of six questions, 2 and 5 get a wrong try before the right one, and 3 is skipped. Answering
    // 3 right when it returns keeps it out of the wrong-again set, so the follow-up pass deals
    // exactly 2 and then 5 in number order.
    void the_wrong_again_pass_holds_exactly_the_wrong_ones() {
        Fixture f(6);
        f.start();
        for (int n = 1; n <= 6; ++n) {
            if (n == 2 || n == 5) {
                QCOMPARE(f.pass.answer_choice(f.wrong_choice()), Answer::wrong);
            }
            if (n == 3) {
                QVERIFY(f.pass.skip());
            } else {
                f.answer_right();
            }
        }
        f.answer_right();  // 3, skipped before, right now
        QCOMPARE(f.pass.phase(), Phase::over);
        const PassSetup again = f.pass.wrong_again_setup();
        QCOMPARE(again.kind, PassSetup::Kind::wrong_again);
        QVERIFY(again.order_by_number);
        f.start(again);
        QCOMPARE(f.pass.total(), 2);
        QCOMPARE(f.number(), 2);
        f.answer_right();
        QCOMPARE(f.number(), 5);
        f.answer_right();
        QCOMPARE(f.pass.result().correct, 2);
    }

    // With no questions the pass stays empty and refuses answers by choice or by row, as well as
    // skips. Starting with a null question set gives the same phase.
    void an_empty_pass_offers_nothing() {
        Fixture f(0);
        f.start();
        QCOMPARE(f.pass.phase(), Phase::empty);
        QVERIFY(!f.pass.on_question());
        QCOMPARE(f.pass.total(), 0);
        QCOMPARE(f.pass.answer_choice(1), Answer::ignored);
        QCOMPARE(f.pass.answer_row(1), Answer::ignored);
        QVERIFY(!f.pass.can_skip());
        QVERIFY(!f.pass.skip());
        // A null recordset is accepted and leads to the empty phase as well.
        f.pass.start(nullptr, f.subject, {}, "09:00:00");  // no question set at all
        QCOMPARE(f.pass.phase(), Phase::empty);
    }

    // Both kinds deal only the numbers listed in `questions`, here 2 then 6 out of six questions.
    void a_weak_or_bookmark_pass_holds_the_questions_asked_for() {
        for (const auto kind : {PassSetup::Kind::weak, PassSetup::Kind::bookmarked}) {
            Fixture f(6);
            PassSetup weak;
            weak.kind = kind;
            weak.questions = {2, 6};
            f.start(weak);
            QCOMPARE(f.pass.total(), 2);
            QCOMPARE(f.number(), 2);
            f.answer_right();
            QCOMPARE(f.number(), 6);
        }
    }

    // A review deals its questions in the order asked for (most overdue first), whichever order
    // the trainee chose; a random order still shuffles the rows. An identity the subject no
    // longer holds is passed over.
    void a_review_pass_deals_the_questions_in_the_order_asked_for() {
        // Id 99 is not among the six questions, so the total is 3 and the deal follows the list:
        // 5, 2, 4. The rows move only when `by_number` is false; a number-ordered review keeps
        // each choice in its own row.
        for (const bool by_number : {true, false}) {
            Fixture f(6);
            PassSetup review;
            review.kind = PassSetup::Kind::review;
            review.order_by_number = by_number;
            review.review_order = {5, 99, 2, 4};
            f.start(review);
            QCOMPARE(f.pass.total(), 3);
            QList<int> dealt;
            bool rows_moved = false;
            while (f.pass.on_question()) {
                dealt << f.number();
                for (int row = 1; row <= f.pass.current().choice_count; ++row) {
                    rows_moved = rows_moved || f.pass.current().choice_in_row(row) != row;
                }
                f.answer_right();
            }
            QCOMPARE(dealt, (QList<int>{5, 2, 4}));
            QCOMPARE(rows_moved, !by_number);
            QCOMPARE(f.pass.result().correct, 3);
        }
    }

    // A tick at the start time reports no change. Ticks at :01 and :05 each report one, and
    // elapsed is 2, not 5, so elapsed counts accepted ticks rather than the difference between
    // times. Starting again resets it to 0.
    void the_clock_counts_from_the_start_of_the_pass() {
        Fixture f;
        f.start();
        QVERIFY(!f.pass.tick("09:00:00"));
        QVERIFY(f.pass.tick("09:00:01"));
        QVERIFY(f.pass.tick("09:00:05"));
        QCOMPARE(f.pass.clock().elapsed(), qint64(2));
        f.start();
        QCOMPARE(f.pass.clock().elapsed(), qint64(0));
    }
};

// Runs the tests with a core application and no GUI, since no window is used.
QTEST_GUILESS_MAIN(TestPracticePass)
#include "test_practice_pass.moc"
