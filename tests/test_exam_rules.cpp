// The mock paper without a window: its settings, the draw, the countdown, the score and the kept
// results, on real database files.
#include <QtTest>
#include <set>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/data/compaction.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/common/answer_key.h"
#include "core/data/paper_tables.h"
#include "core/data/question_reading.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/exam/countdown.h"
#include "core/exam/paper.h"
#include "core/exam/paper_bookmarks.h"
#include "core/study/bookmarks.h"
#include "core/exam/paper_deal.h"
#include "core/exam/paper_results.h"
#include "core/exam/paper_settings.h"
#include "support/program_folder.h"
#include "support/seeded_random.h"

using namespace exam;
using testing_support::ProgramFolder;
using testing_support::SeededRandom;
using testing_support::test_password;

namespace {
// A paper of `n` questions whose right answer is always choice 1, dealt to rows in choice order.
Paper paper_of(int n, int choices = 4) {
    std::vector<PaperQuestion> questions;
    for (int i = 0; i < n; ++i) {
        PaperQuestion q;
        q.position = i;
        q.correct = 1;
        q.choice_count = choices;
        // Row 0 is unused and rows 1 to 4, or 1 to 5, show their own choices. A four-choice
        // question's fifth slot holds 0.
        q.rows = {0, 1, 2, 3, 4, choices == 5 ? 5 : 0};
        questions.push_back(q);
    }
    return Paper(std::move(questions));
}

QString clock_at(int seconds_after_ten) {
    // The countdown takes the time of day as text, so clock_at gives 10:00:00 plus the seconds in
    // that form.
    return practice::time_of_day_text(QTime(10, 0, 0).addSecs(seconds_after_ten));
}

std::unique_ptr<data::Connection> open_file(const ProgramFolder& folder) {
    return data::Connection::open(folder.database(), test_password);
}

// The identity of the question at `position` of a question set.
qint64 id_at(const data::Recordset& questions, int position) {
    return questions.value_at(position, data::field::question_id).toLongLong();
}

// The identity of the question in the file's row `rowid`.
qint64 id_of_row(data::Connection& connection, const QString& subject, qint64 rowid) {
    data::Statement read = connection.prepare("select " + data::quoted(data::field::question_id) + " from " +
                                              data::quoted(subject) + " where rowid = ?");
    read.bind(1, rowid);
    // Returns -1 when no row has that rowid.
    return read.step() ? read.column(0).toLongLong() : -1;
}

// The deal as it was made over the whole subject's cursor, kept here as the measure of the one
// that reads only the questions it deals: the dealable positions of the cursor, drawn, read, then
// each question's rows shuffled.
std::vector<PaperQuestion> deal_over_the_whole_subject(const data::Recordset& questions, int wanted,
                                                       practice::RandomSource& random) {
    // A question is dealable only when answer_key finds that its stored answer names one of its
    // choices. The question has 4 choices when the fifth is null or empty text, and 5 otherwise.
    std::vector<int> dealable;
    for (int position = 0; position < questions.record_count(); ++position) {
        const QVariant fifth = questions.value_at(position, data::field::choice(5));
        const int choices = fifth.isNull() || fifth.toString().isEmpty() ? 4 : 5;
        if (practice::answer_key(questions.value_at(position, data::field::correct), choices) != 0) {
            dealable.push_back(position);
        }
    }
    std::vector<PaperQuestion> paper;
    for (int drawn : draw_positions(int(dealable.size()), wanted, random)) {
        PaperQuestion q;
        // The read question is assigned through the DealtQuestion base, so PaperQuestion's own
        // fields keep their defaults.
        static_cast<practice::DealtQuestion&>(q) = data::read_question(questions, dealable[size_t(drawn)]);
        paper.push_back(std::move(q));
    }
    // Rows are shuffled only after every question is drawn and read, so random numbers are drawn
    // in the same order as in deal_paper, which the equality test needs.
    for (PaperQuestion& q : paper) {
        practice::shuffle_rows(q, random);
    }
    return paper;
}

// Opens the folder's database as start-up does, and closes it again.
void start_up(const ProgramFolder& folder) {
    // The context opens the folder's database in the same way start-up does, which also adds any
    // missing paper tables with their defaults.
    app::AppContext context(folder.path());
    QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
    context.close_database();
}
}  // namespace

class TestExamRules : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the bank size, the number of questions asked for and the number a draw must
    // yield, which is the smaller of the first two; the empty bank must yield nothing rather than
    // fail.
    void draw_takes_each_question_once_data() {
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("expected");
        QTest::newRow("navigation paper from a large bank") << 120 << 25 << 25;
        QTest::newRow("exactly the bank") << 20 << 20 << 20;
        QTest::newRow("bank smaller than the paper") << 7 << 20 << 7;
        QTest::newRow("one question") << 1 << 20 << 1;
        QTest::newRow("empty bank") << 0 << 20 << 0;
    }
    // Forty seeds per row: each draw must have exactly the expected length, hold no position twice
    // and stay inside zero to bank minus one, so a draw never repeats or invents a question.
    void draw_takes_each_question_once() {
        QFETCH(int, bank);
        QFETCH(int, wanted);
        QFETCH(int, expected);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SeededRandom random(seed);
            const std::vector<int> positions = draw_positions(bank, wanted, random);
            QCOMPARE(int(positions.size()), expected);
            const std::set<int> distinct(positions.begin(), positions.end());
            QCOMPARE(int(distinct.size()), expected);
            for (int p : positions) {
                QVERIFY(p >= 0 && p < bank);
            }
        }
    }

    // Two hundred papers of 5 out of 12 are drawn from one seeded source, so every later draw
    // continues the same chance.
    void draw_reaches_every_question() {
        // Over many papers of 5 out of 12, every question turns up, and not always in one order.
        std::set<int> seen;
        std::set<std::vector<int>> orders;
        SeededRandom random(7);
        for (int i = 0; i < 200; ++i) {
            const std::vector<int> positions = draw_positions(12, 5, random);
            seen.insert(positions.begin(), positions.end());
            orders.insert(positions);
        }
        QCOMPARE(int(seen.size()), 12);
        // More than half of the 200 drawn sequences must differ, so the draw is not one fixed
        // order per bank.
        QVERIFY(orders.size() > 100);
    }

    // Score is the right count times 100 over the question count, rounded down, and a paper passes
    // when the score reaches the pass mark: 18 of 25 gives 72, 2 of 3 gives 66.67 cut to 66, which
    // passes 66 but fails 67, and 5 of 7 gives 71.43 cut to 71, which passes 71.
    void score_and_pass_data() {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("pass_mark");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("passed");
        QTest::newRow("20 questions, 14 right") << 20 << 14 << 70 << 70 << true;
        QTest::newRow("20 questions, 13 right") << 20 << 13 << 70 << 65 << false;
        QTest::newRow("25 questions, 18 right") << 25 << 18 << 70 << 72 << true;
        QTest::newRow("25 questions, 17 right") << 25 << 17 << 70 << 68 << false;
        QTest::newRow("all right") << 25 << 25 << 70 << 100 << true;
        QTest::newRow("none right") << 20 << 0 << 70 << 0 << false;
        QTest::newRow("3 questions, 2 right: rounded down") << 3 << 2 << 66 << 66 << true;
        QTest::newRow("3 questions, 2 right, pass mark 67") << 3 << 2 << 67 << 66 << false;
        QTest::newRow("7 questions, 5 right, pass mark 71") << 7 << 5 << 71 << 71 << true;
    }
    // Every question's right answer is choice 1, so answering 1 to the first `right` questions and
    // 2 to the rest makes exactly `right` of them correct.
    void score_and_pass() {
        QFETCH(int, questions);
        QFETCH(int, right);
        QFETCH(int, pass_mark);
        QFETCH(int, score);
        QFETCH(bool, passed);
        Paper paper = paper_of(questions);
        for (int i = 0; i < questions; ++i) {
            paper.answer(i, i < right ? 1 : 2);
        }
        QCOMPARE(paper.correct_count(), right);
        QCOMPARE(paper.score(), score);
        QCOMPARE(paper.passed(pass_mark), passed);
    }

    // Answers and flags can be changed freely until hand_in, after which answer and set_flagged
    // leave the paper as it was.
    void answers_change_until_handed_in() {
        Paper paper = paper_of(4);
        QCOMPARE(paper.unanswered(), 4);
        paper.answer(0, 2);
        paper.answer(1, 1);
        QCOMPARE(paper.unanswered(), 2);
        QCOMPARE(paper.correct_count(), 1);
        paper.answer(0, 1);  // changed to the right one
        paper.answer(1, 3);  // changed to a wrong one
        // The count is recomputed from the current answers: one was turned right and one wrong, so
        // it is still 1.
        QCOMPARE(paper.correct_count(), 1);
        QVERIFY(paper.question(0).right());
        QVERIFY(!paper.question(1).right());
        paper.answer(2, 5);  // a four-choice question has no fifth choice
        // The refused fifth choice leaves the answer at 0, the value an unanswered question holds,
        // so question 2 still counts as open.
        QCOMPARE(paper.question(2).given, 0);
        paper.set_flagged(3, true);
        QVERIFY(paper.question(3).flagged);
        // Flagging question 3 does not answer it, so two questions are still open.
        QCOMPARE(paper.unanswered(), 2);
        paper.hand_in();
        paper.answer(2, 1);
        paper.answer(0, 4);
        paper.set_flagged(3, false);
        QCOMPARE(paper.unanswered(), 2);
        QCOMPARE(paper.question(0).given, 1);
        QVERIFY(paper.question(3).flagged);
        // Only question 0 is right, out of 4: 1 times 100 over 4 gives 25.
        QCOMPARE(paper.score(), 25);
    }

    // The expected prompt text comes from the _data rows below; QtTest pairs a slot with the slot
    // of the same name ending in _data, whichever is written first.
    void hand_in_prompt_says_what_is_open() {
        QFETCH(int, unanswered);
        QFETCH(QString, prompt);
        QCOMPARE(exam::hand_in_prompt(unanswered), prompt);
    }
    void hand_in_prompt_says_what_is_open_data() {
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("all answered") << 0 << QString("すべての問題に解答しました。\n提出して試験を終わりますか？  ");
        QTest::newRow("one open") << 1 << QString("未解答の問題は 1問です。\n提出して試験を終わりますか？  ");
        QTest::newRow("several open") << 12 << QString("未解答の問題は 12問です。\n提出して試験を終わりますか？  ");
    }

    // Scoring an empty paper must not divide by its zero questions: the score is 0, and it fails
    // even a pass mark of 1.
    void empty_paper_scores_nothing() {
        const Paper paper = paper_of(0);
        QCOMPARE(paper.score(), 0);
        QVERIFY(!paper.passed(1));
        QCOMPARE(paper.unanswered(), 0);
    }

    // rows[r] is the choice shown in row r, with index 0 unused, and choice_in_row(c) gives the
    // row r where rows[r] equals c: choice 3 sits in row 1, choice 1 in row 3 and choice 2 in row
    // 5, while 0 maps to 0.
    void choice_in_row_follows_the_deal() {
        PaperQuestion q;
        q.choice_count = 5;
        q.rows = {0, 3, 5, 1, 2, 4};
        QCOMPARE(q.choice_in_row(1), 3);
        QCOMPARE(q.choice_in_row(3), 1);
        QCOMPARE(q.choice_in_row(5), 2);
        QCOMPARE(q.choice_in_row(0), 0);
        q.correct = 3;
        q.given = 3;
        QVERIFY(q.right());
        q.given = 1;
        QVERIFY(!q.right());
    }

    // A question whose stored answer names none of its choices could only be scored wrong: a
    // paper never holds it, however often it is dealt.
    void a_paper_never_holds_a_question_without_a_usable_answer() {
        // Of six sample questions, question 1 gets answer 0, and question 4 loses its fifth choice
        // while its answer names a fifth, so neither can be scored right.
        std::vector<data::BankSubject> bank = testing_support::sample_bank(6);
        data::BankSubject& subject = bank[0];
        subject.questions[1].correct = 0;
        subject.questions[4].choices[4].clear();  // four choices, and the answer names a fifth
        subject.questions[4].correct = 5;
        ProgramFolder folder(bank);
        auto connection = open_file(folder);
        auto questions = data::open_recordset(*connection, subject.table_name);
        const PaperBank paper_bank = read_paper_bank(*connection, subject.table_name);
        // subject_size counts every question in the subject, including the two that cannot be
        // dealt.
        QCOMPARE(paper_bank.subject_size, 6);
        // Where each dealable question stands in the subject's order.
        std::vector<int> dealable;
        std::set<qint64> dealable_ids;
        for (const qint64 rowid : paper_bank.dealable) {
            const qint64 id = id_of_row(*connection, subject.table_name, rowid);
            dealable_ids.insert(id);
            int position = 0;
            // Each dealable row is found by its question identity in the subject's cursor. An
            // identity that is not found gives the record count and would fail the comparison
            // below.
            while (position < questions->record_count() && id_at(*questions, position) != id) {
                ++position;
            }
            dealable.push_back(position);
        }
        // Positions 1 and 4 are missing, and the rest keep the subject's order.
        QCOMPARE(dealable, (std::vector<int>{0, 2, 3, 5}));
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SeededRandom random(seed);
            // Asking for 10 from four dealable questions deals all four, whatever the seed.
            const DealtPaper paper = deal_paper(*connection, subject.table_name, paper_bank, 10, random);
            QCOMPARE(int(paper.questions.size()), 4);
            QCOMPARE(paper.rows->record_count(), 4);
            std::set<qint64> ids;
            for (const PaperQuestion& q : paper.questions) {
                // paper.rows holds only the dealt questions, and each question's position must
                // find its own row there.
                QCOMPARE(id_at(*paper.rows, q.position), q.question_id);
                ids.insert(q.question_id);
                QVERIFY(q.answerable());
                int in_subject = 0;
                while (id_at(*questions, in_subject) != q.question_id) {
                    ++in_subject;
                }
                QCOMPARE(q.correct, subject.questions[size_t(in_subject)].correct);
                // The remaining sample questions keep all five choices, so rows 1 to 5 must hold
                // each choice exactly once, in shuffled order.
                const std::set<int> rows(q.rows.begin() + 1, q.rows.begin() + 1 + q.choice_count);
                QCOMPARE(rows, (std::set<int>{1, 2, 3, 4, 5}));
            }
            QCOMPARE(ids, dealable_ids);
        }
    }

    // The deal reads only the questions it deals, and deals exactly what the deal over the whole
    // subject's cursor dealt for the same chance: the same questions in the same order, the same
    // rows, whatever the numbers (repeated, missing, text) and however many are asked for.
    void the_deal_equals_the_deal_over_the_whole_subject_data() {
        // Each row gives SQL run on the law table before the deal, or nothing, and the number of
        // questions asked for. 60 asks for more than the 50 questions in the sample bank.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("wanted");
        QTest::newRow("numbered in order") << "" << 10;
        QTest::newRow("fewer than wanted") << "" << 60;
        // The change makes repeated, null and text numbers, sets some answers to 0 and empties
        // some fifth choices, so the deal must skip the unusable questions and still match the
        // whole-subject deal.
        QTest::newRow("repeated, missing and text numbers, unusable answers")
            << "update 航空法規 set 番号 = 7 where 番号 % 5 = 0; update 航空法規 set 番号 = null where 番号 % 7 = 3; "
               "update 航空法規 set 番号 = '1' || 番号 where 番号 % 11 = 4; "
               "update 航空法規 set 正解 = 0 where rowid % 6 = 1; update 航空法規 set \"5\" = '' where rowid % 4 = 2"
            << 25;
    }
    void the_deal_equals_the_deal_over_the_whole_subject() {
        QFETCH(QString, change);
        QFETCH(int, wanted);
        ProgramFolder folder(testing_support::sample_bank(50));
        auto connection = open_file(folder);
        if (!change.isEmpty()) {
            connection->exec(change);
        }
        const QString subject = data::table::law;
        auto questions = data::open_recordset(*connection, subject);
        const PaperBank paper_bank = read_paper_bank(*connection, subject);
        // The bank read for the deal counts every question, even those the change made undealable.
        QCOMPARE(paper_bank.subject_size, questions->record_count());
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SeededRandom before(seed);
            SeededRandom now(seed);
            // Two sources with the same seed let the two deals be compared draw for draw.
            const std::vector<PaperQuestion> expected = deal_over_the_whole_subject(*questions, wanted, before);
            const DealtPaper dealt = deal_paper(*connection, subject, paper_bank, wanted, now);
            QCOMPARE(dealt.questions.size(), expected.size());
            // Without at least one dealt question the field checks below would pass without
            // testing anything.
            QVERIFY(expected.size() > 0);
            for (size_t i = 0; i < expected.size(); ++i) {
                const PaperQuestion& e = expected[i];
                const PaperQuestion& q = dealt.questions[i];
                // The figure window finds the question's own row at its position.
                QCOMPARE(id_at(*dealt.rows, q.position), id_at(*questions, e.position));
                // The dealt paper's positions are renumbered from 0 in deal order, while the
                // whole-subject deal keeps positions in the full cursor.
                QCOMPARE(q.position, int(i));
                QCOMPARE(q.question_id, e.question_id);
                QCOMPARE(q.has_id, e.has_id);
                QCOMPARE(q.text, e.text);
                QCOMPARE(q.choices, e.choices);
                QCOMPARE(q.choice_count, e.choice_count);
                QCOMPARE(q.correct, e.correct);
                QCOMPARE(q.fixed_pitch, e.fixed_pitch);
                QCOMPARE(q.number, e.number);
                QCOMPARE(q.example_number, e.example_number);
                QCOMPARE(q.has_figure, e.has_figure);
                QCOMPARE(q.rows, e.rows);
            }
            // Both drew as much from the chance.
            QCOMPARE(now.fraction(), before.fraction());
        }
    }

    // The countdown counts one second for each change of the clock text, whatever the size of the
    // jump, so clock changes cannot skip or add time.
    void countdown_runs_out() {
        Countdown countdown;
        countdown.start(3, clock_at(0));
        QCOMPARE(countdown.remaining(), 3);
        QVERIFY(!countdown.tick(clock_at(0)));  // the same second again counts nothing
        QVERIFY(countdown.tick(clock_at(1)));
        QCOMPARE(countdown.remaining(), 2);
        // A clock put back or forward by hours still counts one second per change.
        QVERIFY(countdown.tick(practice::time_of_day_text(QTime(3, 0, 0))));
        QCOMPARE(countdown.remaining(), 1);
        QVERIFY(!countdown.time_is_up());
        // The jump from 3:00:00 to 10:00:03 is just one more change, which takes the last second.
        QVERIFY(countdown.tick(clock_at(3)));
        QVERIFY(countdown.time_is_up());
        QCOMPARE(countdown.remaining(), 0);
        QVERIFY(!countdown.tick(clock_at(4)));  // nothing below zero
        QCOMPARE(countdown.remaining(), 0);
        // used() is the seconds counted since start: 3 here, and it stays 3 when a tick at zero is
        // refused.
        QCOMPARE(countdown.used(), 3);
    }

    // 2400 seconds is forty minutes. After one counted second and a stop, later clock changes are
    // ignored, leaving 2399 seconds, shown as 39:59.
    void stopped_countdown_keeps_its_time() {
        Countdown countdown;
        countdown.start(2400, clock_at(0));
        countdown.tick(clock_at(1));
        countdown.stop();
        QVERIFY(!countdown.tick(clock_at(2)));
        QCOMPARE(countdown.used(), 1);
        QCOMPARE(practice::elapsed_text(countdown.remaining()), QString("00:39:59"));
    }

    void the_flagged_questions_of_a_paper_become_bookmarks() {
        ProgramFolder folder;
        start_up(folder);
        auto c = open_file(folder);
        const QString law = data::table::law;
        QList<qint64> ids;
        data::Statement rows = c->prepare("select \"問題ID\" from \"航空法規\" order by \"番号\"");
        while (rows.step()) {
            ids << rows.column(0).toLongLong();
        }
        // The bookmark test relies on the start-up file holding five law questions, sorted by
        // their number.
        QCOMPARE(ids.size(), 5);
        std::vector<PaperQuestion> questions;
        for (int i = 0; i < 4; ++i) {
            PaperQuestion q;
            q.position = i;
            q.correct = 1;
            q.choice_count = 4;
            q.rows = {0, 1, 2, 3, 4, 0};
            q.question_id = ids[i];
            q.has_id = i != 3;  // the last one stands for a question stored without an identity
            questions.push_back(q);
        }
        Paper paper(std::move(questions));
        paper.set_flagged(0, true);
        paper.set_flagged(2, true);
        paper.set_flagged(3, true);
        paper.hand_in();
        const QDateTime first(QDate(2026, 5, 1), QTime(9, 0));
        study::set_bookmark(*c, law, ids[2], true, first);  // marked before the paper
        // Flagged are 0, 2 and 3, but 3 has no identity and 2 is already bookmarked, so only
        // question 0 is left.
        QCOMPARE(flagged_not_bookmarked(*c, paper, law), 1);
        // bookmark_flagged returns how many bookmarks it added, and calling it again adds none, so
        // it does not mark a question twice.
        QCOMPARE(bookmark_flagged(*c, paper, law, first.addDays(1)), 1);
        QCOMPARE(study::bookmarked_questions(*c, law), (QSet<qint64>{ids[0], ids[2]}));
        QCOMPARE(flagged_not_bookmarked(*c, paper, law), 0);
        QCOMPARE(bookmark_flagged(*c, paper, law, first.addDays(2)), 0);
        // Only in the paper's subject, and the earlier mark keeps its time.
        QVERIFY(study::bookmarked_questions(*c, data::table::engineering).isEmpty());
        data::Statement kept = c->prepare("select \"登録日時\" from \"ブックマーク\" where \"問題ID\" = ?");
        kept.bind(1, ids[2]);
        QVERIFY(kept.step());
        // The bookmark time is stored as seconds since the epoch, and the second bookmark_flagged
        // call keeps question 2's first time.
        QCOMPARE(kept.column(0).toLongLong(), first.toSecsSinceEpoch());
    }

    void start_up_adds_the_paper_tables_with_defaults() {
        ProgramFolder folder;
        {
            // A file from before the mock paper.
            auto c = open_file(folder);
            // Dropping both paper tables makes a file like one made before mock papers, so the
            // next start-up must create them again.
            c->exec("drop table \"模擬試験設定\"");
            c->exec("drop table \"模擬試験結果\"");
            QVERIFY(!data::has_paper_tables(*c));
        }
        start_up(folder);
        auto c = open_file(folder);
        QVERIFY(data::has_paper_tables(*c));
        for (const QString& subject : data::subject_tables_on_form()) {
            data::Statement row = c->prepare("select \"問題数\", \"制限時間\", \"合格点\" from \"模擬試験設定\" where \"科目\" = ?");
            row.bind(1, subject);
            QVERIFY2(row.step(), qPrintable(subject));
            const bool navigation = subject == data::table::navigation;
            // Defaults per subject: navigation gets 25 questions and 120 minutes, and every other
            // subject gets 20 questions and 40 minutes. The pass mark is 70 everywhere.
            QCOMPARE(row.column(0).toInt(), navigation ? 25 : 20);
            QCOMPARE(row.column(1).toInt(), navigation ? 120 : 40);
            QCOMPARE(row.column(2).toInt(), 70);
        }
    }

    void stored_settings_survive_the_next_start() {
        ProgramFolder folder;
        start_up(folder);
        {
            auto c = open_file(folder);
            // PaperSettings is given in the order question count, minutes, pass mark.
            save_paper_settings(*c, data::table::law, {10, 15, 80});
        }
        start_up(folder);
        auto c = open_file(folder);
        QCOMPARE(read_paper_settings(*c, data::table::law), (PaperSettings{10, 15, 80}));
        // Saving law's settings leaves navigation's defaults as they were.
        QCOMPARE(read_paper_settings(*c, data::table::navigation), (PaperSettings{25, 120, 70}));
    }

    // Each row breaks exactly one setting: the count, the minutes, or a pass mark outside 1 to
    // 100.
    void settings_out_of_range_are_refused_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("pass_mark");
        QTest::newRow("no questions") << 0 << 40 << 70;
        QTest::newRow("no time") << 20 << 0 << 70;
        QTest::newRow("pass mark over 100") << 20 << 40 << 101;
        QTest::newRow("pass mark 0") << 20 << 40 << 0;
        QTest::newRow("too many questions") << PaperSettings::max_questions + 1 << 40 << 70;
    }
    void settings_out_of_range_are_refused() {
        QFETCH(int, count);
        QFETCH(int, minutes);
        QFETCH(int, pass_mark);
        ProgramFolder folder;
        start_up(folder);
        auto c = open_file(folder);
        QVERIFY_THROWS_EXCEPTION(data::DataError,
                                 save_paper_settings(*c, data::table::law, {count, minutes, pass_mark}));
        // A refused save must not write anything: law still reads its defaults.
        QCOMPARE(read_paper_settings(*c, data::table::law), (PaperSettings{20, 40, 70}));
        // A row damaged outside the program reads as the defaults.
        c->prepare("update \"模擬試験設定\" set \"問題数\" = ? where \"科目\" = ?")
            .bind(1, count)
            .bind(2, data::table::meteorology)
            .run();
        // Only the rows with a bad count wrote a bad value into meteorology's row; the other rows
        // wrote 20, so there is nothing to check for them.
        if (count < 1 || count > PaperSettings::max_questions) {
            QCOMPARE(read_paper_settings(*c, data::table::meteorology), (PaperSettings{20, 40, 70}));
        }
    }

    void results_are_kept_per_subject() {
        ProgramFolder folder;
        start_up(folder);
        // A PaperRecord holds the time, subject, score, whether it passed, seconds used, question
        // count and right count: 15 of 20 gives the score of 75.
        const PaperRecord first{QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0)), data::table::law, 75, true, 1800, 20, 15};
        const PaperRecord second{QDateTime(QDate(2026, 4, 2), QTime(20, 5, 9)), data::table::law, 60, false, 2400, 20, 12};
        const PaperRecord other{QDateTime(QDate(2026, 4, 3), QTime(8, 0, 0)), data::table::navigation, 88, true, 7000, 25, 22};
        {
            auto c = open_file(folder);
            save_paper_result(*c, first);
            save_paper_result(*c, other);
            save_paper_result(*c, second);
        }
        auto c = open_file(folder);
        // Records from other subjects are left out. The law records come back in the order they
        // were saved, which is also their time order.
        QCOMPARE(paper_history(*c, data::table::law), (std::vector<PaperRecord>{first, second}));
        QCOMPARE(paper_history(*c, data::table::navigation), (std::vector<PaperRecord>{other}));
        // A subject with no results gives an empty history, not an error.
        QVERIFY(paper_history(*c, data::table::meteorology).empty());
    }

    void compaction_keeps_the_paper_tables() {
        ProgramFolder folder;
        start_up(folder);
        const PaperRecord kept{QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0)), data::table::engineering, 90, true, 600, 20, 18};
        {
            auto c = open_file(folder);
            save_paper_result(*c, kept);
            save_paper_settings(*c, data::table::engineering, {30, 50, 75});
        }
        // Compaction rewrites the whole file, and the paper tables must come through it unchanged.
        QVERIFY(data::compact_database(folder.path(), app::AppContext::data_file_name(), test_password));
        auto c = open_file(folder);
        QCOMPARE(paper_history(*c, data::table::engineering), (std::vector<PaperRecord>{kept}));
        QCOMPARE(read_paper_settings(*c, data::table::engineering), (PaperSettings{30, 50, 75}));
    }

    void compaction_refuses_a_copy_that_lost_a_result() {
        ProgramFolder folder;
        start_up(folder);
        {
            auto c = open_file(folder);
            save_paper_result(*c, {QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0)), data::table::law, 50, false, 60, 20, 10});
        }
        // The folder's fingerprint, taken before compaction, shows afterwards whether any file was
        // touched.
        const QString before = folder.fingerprint();
        // The copy loses the result between its export and its check.
        const bool replaced = data::compact_database(
            folder.path(), app::AppContext::data_file_name(), test_password, [&](int step) {
                // The callback runs at each compaction step. Deleting the results at the verify
                // step makes the compacted copy differ from the original.
                if (step == int(data::CompactionStep::verify_compacted)) {
                    auto copy = data::Connection::open(folder.file(data::compacted_copy_name), test_password);
                    copy->exec("delete from \"模擬試験結果\"");
                }
            });
        QVERIFY(!replaced);
        // The refused copy must leave the folder exactly as it was before.
        QCOMPARE(folder.fingerprint(), before);
    }
};

QTEST_GUILESS_MAIN(TestExamRules)
#include "test_exam_rules.moc"
