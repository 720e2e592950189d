// The study record: question identities that outlast renumbering, compaction and edits, the
// start-up upgrade of older files, and the figures computed from the record.
#include <QFile>
#include <QtTest>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/renumber.h"
#include "core/data/compaction.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "core/study/study_figures.h"
#include "core/study/readiness.h"
#include "core/study/record_summary.h"
#include "core/study/bookmarks.h"
#include "core/study/review_schedule.h"
#include "core/study/study_record.h"
#include "support/program_folder.h"

using namespace data;
using namespace testing_support;
using study::Outcome;

namespace {

// The subject table that every case reads and writes unless it names another subject.
const QString law = table::law;

// Each call opens its own connection with the test password; cases hold it in an inner block so it
// is closed before the program's own start-up or compaction opens the same file.
std::unique_ptr<Connection> open(const ProgramFolder& folder) {
    return Connection::open(folder.database(), test_password);
}

// Runs a one-column query and returns the first row's value as an integer, or -1 when the query
// yields no row; later rows are never read.
qint64 single_value(Connection& c, const QString& sql) {
    Statement s = c.prepare(sql);
    return s.step() ? s.column(0).toLongLong() : -1;
}

// Looks a question up by its 例題番号, bound as text, and returns its 問題ID; -1 means no such row or a
// row with no identity. Only the first matching row is read.
qint64 id_of(Connection& c, const QString& table_name, const QString& example_number) {
    Statement s = c.prepare("select " + quoted(field::question_id) + " from " + quoted(table_name) + " where " +
                            quoted(field::example_number) + " = ?");
    s.bind(1, example_number);
    if (!s.step() || s.column(0).isNull()) {
        return -1;
    }
    return s.column(0).toLongLong();
}

// A local date-time on the given day with seconds at zero, so answer times and the seconds between
// them come out whole.
QDateTime at(const QDate& day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute)); }

}  // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies rows, and the slot of the
// same name without that suffix runs once for each row.
class TestStudyRecord : public QObject {
    Q_OBJECT

private slots:
    void first_layout_file_is_upgraded_at_start_up() {
        ProgramFolder folder;
        // Four questions per subject, so every count of 4 below means the upgrade neither added
        // nor lost a row.
        write_first_layout_file(folder.database(), 4);
        app::AppContext context(folder.path());
        QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
        Connection& c = *context.db_connection;
        QVERIFY(has_table(c, table::study_record));
        for (const QString& t : subject_tables_on_form()) {
            QVERIFY2(has_column(c, t, field::question_id), qPrintable(t));
            // Each question its own identity, and nothing else of the table changed.
            QCOMPARE(single_value(c, "select count(distinct " + quoted(field::question_id) + ") from " + quoted(t)), 4);
            // Texts and 番号 as written must come through: all four rows still match the pattern and
            // the 1 to 4 range.
            QCOMPARE(single_value(c, "select count(*) from " + quoted(t) + " where " + quoted(field::question) +
                                         " like '% 問題 %' and " + quoted(field::number) + " between 1 and 4"),
                     4);
            // A read of the short columns and the fifth choice scans the list index, not the table.
            Statement plan = c.prepare("explain query plan select rowid, " + quoted(field::number) + ", " +
                                       quoted(field::correct) + ", " + quoted(field::check) + ", " +
                                       quoted(field::question_id) + ", " + quoted(field::choice(5)) + " from " +
                                       quoted(t));
            // Only the first row of the plan is looked at; column 3 of an EXPLAIN QUERY PLAN row
            // is SQLite's detail text, naming the table or index the step scans.
            QVERIFY(plan.step());
            QVERIFY2(plan.column(3).toString().contains("COVERING INDEX " + t + "_一覧"),
                     qPrintable(plan.column(3).toString()));
        }
        QCOMPARE(context.settings().value(field::data_version).toLongLong(), 2010);
        QCOMPARE(context.settings().value(field::launch_count).toLongLong(), 3);
        QVERIFY(has_column(c, table::settings, field::desired_retention));
        QVERIFY(has_table(c, table::bookmarks));
        // The retention column just added reads as 0.9, the same value a fresh folder reads in the
        // retention case.
        QCOMPARE(study::read_desired_retention(c), 0.9);
        // Once made, nothing is made again.
        QCOMPARE(upgrade_schema(c), 0);
    }

    // A file the previous version wrote (every step but the explanations) opens, gains 解説 and
    // 根拠 on every subject and 解説表示 on the settings row in one step, and keeps everything else.
    void a_file_without_explanations_gains_them_at_start_up() {
        ProgramFolder folder;
        // Three questions per subject this time, matched by the count of 3 below.
        write_first_layout_file(folder.database(), 3);
        {
            auto c = open(folder);
            Transaction t(*c);
            // The steps are applied in schema_steps() order inside one transaction, all but the
            // one named field::explanation, so only that step is left for start-up.
            for (const SchemaStep& step : schema_steps()) {
                if (step.name != field::explanation) {
                    step.add(*c);
                }
            }
            t.commit();
            // An answer for identity 2 written before start-up, so the checks below can see that
            // the upgrade keeps the record and the identity it points at.
            study::add_answer(*c, {2, law, at(QDate(2026, 3, 1), 9), Outcome::wrong, 12});
            // Proves the skipped step really left the column out before start-up runs.
            QVERIFY(!has_column(*c, law, field::explanation));
        }
        app::AppContext context(folder.path());
        QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
        Connection& c = *context.db_connection;
        for (const QString& t : subject_tables_on_form()) {
            for (const QString& f : explanation_fields()) {
                QVERIFY2(has_column(c, t, f), qPrintable(t + "." + f));
            }
            // The new columns start empty on all three rows of every subject: the upgrade adds
            // fields and fills nothing in.
            QCOMPARE(single_value(c, "select count(*) from " + quoted(t) + " where " + quoted(field::explanation) +
                                         " is null and " + quoted(field::source) + " is null"),
                     3);
        }
        QVERIFY(has_column(c, table::settings, field::show_explanation));
        QCOMPARE(single_value(c, "select count(*) from " + quoted(table::study_record)), 1);
        // 例題番号 102 still holds identity 2, the one the earlier answer used, so the upgrade did not
        // hand out identities again.
        QCOMPARE(id_of(c, law, "102"), 2);
        // A second run of the upgrade finds nothing left to add and returns 0.
        QCOMPARE(upgrade_schema(c), 0);
    }

    void an_upgrade_that_fails_leaves_the_file_as_it_was() {
        ProgramFolder folder;
        write_first_layout_file(folder.database(), 3);
        {
            // Something already under the name the second subject's identity index needs.
            auto c = open(folder);
            c->exec("create table " + quoted(table::meteorology + "_問題ID") + " (x)");
        }
        // Taken after the table is planted, so a difference could only come from start-up.
        const QString before = folder.fingerprint();
        app::AppContext context(folder.path());
        QCOMPARE(app::open_question_database(context), app::OpenOutcome::cannot_update);
        // An unchanged fingerprint: no step that ran before the clash is left in the file.
        QCOMPARE(folder.fingerprint(), before);
        auto c = open(folder);
        // Checked on a fresh connection after start-up gave up: no record table, and no identity
        // column on engineering, a subject other than the one whose index name clashed.
        QVERIFY(!has_table(*c, table::study_record));
        QVERIFY(!has_column(*c, table::engineering, field::question_id));
    }

    // A file whose later tables lack a field the program uses, or that carries a trigger or view
    // that is not the program's, is refused at start-up and left as it was; an older file without
    // the later tables still opens and is given them.
    void start_up_checks_every_table_and_trigger_data() {
        // Each row is SQL run on a freshly made folder before start-up, and whether start-up
        // should then open the file.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("opens");
        // Rebuilds 学習記録 from a column list that leaves 結果 out, then takes the old name back, so
        // the table is present but one field short.
        const QString record_without_outcome =
            "create table t as select 問題ID, 科目, 日時, 日付, 秒数 from 学習記録; drop table 学習記録; "
            "alter table t rename to 学習記録";
        // The same rebuild for 模擬試験結果 without 得点.
        const QString results_without_score =
            "create table t as select 実施日時, 科目, 合否, 所要時間, 問題数, 正解数 from 模擬試験結果; "
            "drop table 模擬試験結果; alter table t rename to 模擬試験結果";
        // An empty SQL string leaves the folder as made; the case below runs nothing for it.
        QTest::newRow("as made") << QString() << true;
        // A missing table counts as an older file and opens, while the same table present but
        // lacking a field is refused.
        QTest::newRow("no study record at all (older file)") << "drop table 学習記録" << true;
        QTest::newRow("no paper tables at all (older file)") << "drop table 模擬試験設定; drop table 模擬試験結果" << true;
        QTest::newRow("study record without 結果") << record_without_outcome << false;
        QTest::newRow("paper results without 得点") << results_without_score << false;
        QTest::newRow("paper settings without 合格点")
            << "create table t as select 科目, 問題数, 制限時間 from 模擬試験設定; drop table 模擬試験設定; "
               "alter table t rename to 模擬試験設定"
            << false;
        QTest::newRow("no bookmarks at all (older file)") << "drop table ブックマーク" << true;
        // Present but rebuilt without 問題ID, so it is refused rather than treated as absent.
        QTest::newRow("bookmarks without 問題ID")
            << "drop table ブックマーク; create table ブックマーク (科目 TEXT, 登録日時 INTEGER)" << false;
        QTest::newRow("planted trigger wiping a subject")
            << "create trigger wipe after update on 航空法規 begin delete from 航空工学; end" << false;
        QTest::newRow("planted trigger on the study record")
            << "create trigger wipe after insert on 学習記録 begin delete from 学習記録; end" << false;
        QTest::newRow("planted trigger on a table of another")
            << "create table 別の表 (x); create trigger t after insert on 別の表 begin delete from 航空法規; end"
            << false;
        // Same name as the program's numbering trigger with another body: refused, so a trigger is
        // judged by its body and not only by its name.
        QTest::newRow("the numbering trigger under another body")
            << "drop trigger 航空法規_問題ID_採番; create trigger 航空法規_問題ID_採番 after insert on 航空法規 "
               "begin delete from 学習記録; end"
            << false;
        // Dropping the numbering trigger of 航空通信 is refused, not put back at start-up.
        QTest::newRow("the numbering trigger gone") << "drop trigger 航空通信_問題ID_採番" << false;
        // Any view, even a plain select over a subject, is refused.
        QTest::newRow("a view") << "create view 一覧 as select * from 航空法規" << false;
    }
    void start_up_checks_every_table_and_trigger() {
        QFETCH(QString, sql);
        QFETCH(bool, opens);
        ProgramFolder folder;
        // The connection is a temporary, closed at the end of this statement, before the
        // fingerprint is taken and start-up opens the file.
        if (!sql.isEmpty()) {
            open(folder)->exec(sql);
        }
        const QString before = folder.fingerprint();
        app::AppContext context(folder.path());
        QString reason;
        // The reason text is asked for so a failing comparison prints why start-up decided as it
        // did.
        const app::OpenOutcome outcome = app::open_question_database(context, &reason);
        QVERIFY2((outcome == app::OpenOutcome::opened) == opens, qPrintable(reason));
        if (opens) {
            // For the older-file rows this is where the missing tables must have been added and
            // the layout left with no faults.
            QVERIFY2(layout_faults(*context.db_connection).isEmpty(), qPrintable(reason));
            QVERIFY(has_table(*context.db_connection, table::study_record));
            QVERIFY(has_table(*context.db_connection, table::paper_results));
        } else {
            // A refused file keeps no connection, comes with a reason, and is left as it was.
            QVERIFY(!context.db_connection);
            QVERIFY(!reason.isEmpty());
            QCOMPARE(folder.fingerprint(), before);
        }
    }

    void a_record_follows_its_question_through_renumbering_edit_deletion_and_compaction() {
        ProgramFolder folder;
        qint64 kept = 0;
        qint64 deleted_last = 0;
        {
            auto c = open(folder);
            // 例題番号 103 is the question that stays and 105 the one deleted later; 105's larger
            // identity matters below, where a new question's identity is compared with
            // deleted_last + 1.
            kept = id_of(*c, law, "103");
            deleted_last = id_of(*c, law, "105");
            QVERIFY(kept > 0 && deleted_last > kept);
            const QDateTime t = at(QDate(2026, 3, 1), 9);
            // One wrong and one right answer at the same time, and a ★ on each, all written before
            // the program opens the file.
            study::add_answer(*c, {kept, law, t, Outcome::wrong, 12});
            study::add_answer(*c, {deleted_last, law, t, Outcome::right, 4});
            study::set_bookmark(*c, law, kept, true, t);
            study::set_bookmark(*c, law, deleted_last, true, t);
        }
        {
            // Opened the way the program opens it, so the edits below go through the recordset and
            // renumbering as the editor uses them.
            app::AppContext context(folder.path());
            QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
            auto rs = open_recordset(*context.db_connection, law);
            // Edited in the editor's way: a new text and a 例題番号 that sorts it first.
            QVERIFY(rs->find(field::example_number, 103));
            rs->set_value(field::question, "書き直した問題");
            rs->set_value(field::example_number, 100);
            rs->update();
            rs->move_first();
            // 101 carries no answers or mark; 105 carries both. Both are deleted before
            // renumbering.
            QVERIFY(rs->find(field::example_number, 101));
            rs->delete_current();
            rs->move_first();
            QVERIFY(rs->find(field::example_number, 105));
            rs->delete_current();
            // The recordset is released before renumbering and before the context closes the
            // database.
            rs.reset();
            app::renumber_table(*context.db_connection, law);
            context.close_database();
        }
        // Compaction of kesp2010.dat in the closed folder; the identity checks below follow it.
        QVERIFY(compact_database(folder.path(), "kesp2010.dat", test_password));

        auto c = open(folder);
        // After edit, deletions, renumbering and compaction, the edited question, now 例題番号 100,
        // still carries kept.
        QCOMPARE(id_of(*c, law, "100"), kept);
        // 番号 1 after renumbering, with its 例題番号 100 now sorting first.
        QCOMPARE(single_value(*c, "select " + quoted(field::number) + " from " + quoted(law) + " where " +
                                      quoted(field::question_id) + " = " + QString::number(kept)),
                 1);
        // Only the kept question is weak: the deleted one's single answer was right and its row is
        // gone, and the weak entry shows the edited text and number.
        const auto record = study::SubjectRecord::load(*c, law);
        const auto weak = record.weakest(*c, 10);
        QCOMPARE(weak.size(), size_t(1));
        QCOMPARE(weak[0].id, kept);
        QCOMPARE(weak[0].example_number, QString("100"));
        QCOMPARE(weak[0].text_start, QString("書き直した問題"));
        QCOMPARE(weak[0].wrong, 1);
        // The deleted question's history stays its own: a new question takes a fresh identity,
        // after compaction as before it.
        auto rs = open_recordset(*c, law);
        // A new row in the editor's way with 例題番号 200; its identity is read back from the
        // recordset and from the table.
        rs->add_new();  // as the editor adds a question
        rs->set_value(field::example_number, 200);
        rs->update();
        // deleted_last + 1, not deleted_last: the highest identity is not handed out again, though
        // its question was deleted and the file compacted. Had 105 held 5, the new question gets
        // 6.
        QCOMPARE(rs->value(field::question_id).toLongLong(), deleted_last + 1);
        QCOMPARE(id_of(*c, law, "200"), deleted_last + 1);
        // The record was loaded before the new question and counts 1 answered question: the
        // deleted question's answer is left out.
        QCOMPARE(record.figures(QDate(2026, 3, 1)).answered, 1);
        // The ★ goes with its question; the deleted one's is never shown, nor passed on.
        QCOMPARE(study::bookmarked_questions(*c, law), QSet<qint64>{kept});
        QVERIFY(study::is_bookmarked(*c, law, kept));
        // The new question, next in identity after the deleted one, inherits no ★.
        QVERIFY(!study::is_bookmarked(*c, law, deleted_last + 1));
    }

    void compaction_copies_the_record_and_its_layout() {
        ProgramFolder folder;
        QStringList layout_before;
        {
            auto c = open(folder);
            for (int i = 0; i < 50; ++i) {
                // Fifty answers over fifty days on identities 1 to 5 in turn, with Outcome(i % 3)
                // cycling 0, 1, 2 and i seconds each, so the seconds sum to 0 + 1 + … + 49 = 1225.
                study::add_answer(*c, {1 + i % 5, law, at(QDate(2026, 1, 1).addDays(i), 8), Outcome(i % 3), i});
            }
            // Type and name of every schema object, sorted, so the list can be compared whole
            // after compaction.
            Statement s = c->prepare("select type || ' ' || name from sqlite_master order by 1");
            while (s.step()) {
                layout_before << s.column(0).toString();
            }
        }
        // The numbering trigger is in the list, so the equal comparison below shows triggers come
        // through compaction too.
        QVERIFY(layout_before.contains("trigger " + law + "_問題ID_採番"));
        // 700 copies of an eight-character piece, 5,600 characters, checked below to come back in
        // full.
        const QString long_explanation = QString("[理由]の説明。").repeated(700);
        {
            auto c = open(folder);
            // A temporary statement, bound and run in one chain on 番号 2.
            c->prepare("update " + quoted(law) + " set " + quoted(field::explanation) + " = ?, " +
                       quoted(field::source) + " = '規則' where " + quoted(field::number) + " = 2")
                .bind(1, long_explanation)
                .run();
        }
        QVERIFY(compact_database(folder.path(), "kesp2010.dat", test_password));
        auto c = open(folder);
        QStringList layout_after;
        Statement s = c->prepare("select type || ' ' || name from sqlite_master order by 1");
        while (s.step()) {
            layout_after << s.column(0).toString();
        }
        QCOMPARE(layout_after, layout_before);
        auto rs = open_recordset(*c, law);
        QVERIFY(rs->find(field::number, 2));
        QCOMPARE(rs->text(field::explanation), long_explanation);
        QCOMPARE(rs->text(field::source), QString("規則"));
        // Fifty rows and a seconds sum of 1225 show every row and its values were copied.
        QCOMPARE(single_value(*c, "select count(*) from " + quoted(table::study_record)), 50);
        QCOMPARE(single_value(*c, "select sum(" + quoted(field::seconds_spent) + ") from " + quoted(table::study_record)),
                 49 * 50 / 2);
    }

    void figures_of_a_record_over_several_days() {
        // A bank of seven questions, found below by 例題番号 101 to 107.
        ProgramFolder folder(sample_bank(7));
        auto c = open(folder);
        const QDate today(2026, 3, 10);
        QHash<int, qint64> id;
        for (int n = 1; n <= 7; ++n) {
            id[n] = id_of(*c, law, QString::number(100 + n));
        }
        struct Row {
            int question;
            int days_ago;
            int hour;
            Outcome outcome;
        };
        // Worked: in the 7 days ending today, with skips and question 7 left out, the answers are
        // 1's right a day ago, 2's two wrongs, 3's wrong and 6's right: 5 answers, 2 right, a rate
        // of 40. Over 30 days, 1's wrong 29 days ago and 2's right 7 days ago join: 7 answers, 3
        // right, 3/7 = 42.9 shown as 43.
        const Row rows[] = {
            {1, 30, 10, Outcome::wrong},  {1, 29, 10, Outcome::wrong},   {1, 1, 23, Outcome::right},
            {2, 7, 9, Outcome::right},    {2, 2, 9, Outcome::wrong},     {2, 0, 8, Outcome::wrong},
            {3, 3, 9, Outcome::wrong},    {4, 1, 9, Outcome::skipped},   {6, 5, 9, Outcome::right},
            {6, 5, 10, Outcome::skipped}, {7, 0, 9, Outcome::wrong},     {7, 0, 10, Outcome::wrong},
        };
        for (const Row& r : rows) {
            study::add_answer(*c, {id[r.question], law, at(today.addDays(-r.days_ago), r.hour), r.outcome, 5});
        }
        // Another subject's answers stay out; question 7 is deleted from the bank.
        study::add_answer(*c, {id[2], table::meteorology, at(today, 9), Outcome::right, 5});
        // Question 7 goes after its two wrong answers, which then count nowhere below.
        c->exec("delete from " + quoted(law) + " where " + quoted(field::example_number) + " = 107");

        const auto record = study::SubjectRecord::load(*c, law);
        const study::SubjectFigures f = record.figures(today);
        QCOMPARE(f.questions, 6);
        QCOMPARE(f.answered, 4);      // 1, 2, 3, 6: question 4 was only skipped
        QCOMPARE(f.latest_right, 2);  // 1 and 6 (a skip after a right answer changes nothing)
        QCOMPARE(f.answers_7, 5);     // days 0..6 ago
        QCOMPARE(f.rate_7, std::optional<int>(40));
        QCOMPARE(f.answers_30, 7);    // days 0..29 ago
        QCOMPARE(f.rate_30, std::optional<int>(43));
        // Sixty days on, no answer lies within the last seven days, so there is no rate rather
        // than 0.
        QCOMPARE(record.figures(today.addDays(60)).rate_7, std::nullopt);

        // Four days from three days ago to today: 3's wrong, 2's wrong, 1's right beside 4's skip,
        // which is not counted, and 2's wrong today; 7's answers went with its question.
        const auto days = record.daily(today.addDays(-3), today);
        QCOMPARE(days.size(), size_t(4));
        const std::pair<int, int> expected[] = {{1, 0}, {1, 0}, {1, 1}, {1, 0}};  // answered, right
        for (size_t i = 0; i < days.size(); ++i) {
            QCOMPARE(days[i].day, today.addDays(qint64(i) - 3));
            QCOMPARE(std::make_pair(days[i].answered, days[i].right), expected[i]);
        }
        QCOMPARE(days[2].rate(), std::optional<int>(100));
        // Six days ago holds no answer, and an empty day has no rate.
        QCOMPARE(record.daily(today.addDays(-6), today.addDays(-6))[0].rate(), std::nullopt);

        const auto weak = record.weakest(*c, 10);
        // Only 2 and 3, whose latest real answer was wrong, are listed; 1 was wrong twice but
        // right last. The one with more wrong answers comes first.
        QCOMPARE(weak.size(), size_t(2));
        QCOMPARE(weak[0].example_number, QString("102"));  // wrong twice before question 3's once
        // answered counts all three of 2's real answers, the right one included.
        QCOMPARE(weak[0].answered, 3);
        QCOMPARE(weak[0].wrong, 2);
        QCOMPARE(weak[0].last_answered, at(today, 8));
        QCOMPARE(weak[0].text_start, QString("問題 2"));
        QCOMPARE(weak[1].example_number, QString("103"));
        // The limit cuts the list to its first entry.
        QCOMPARE(record.weakest(*c, 1).size(), size_t(1));

        // The weak pass holds what the list is drawn from and nothing else: question 4 (only
        // skipped) and question 5 (never answered) are not weak.
        const QSet<qint64> weak_pass{id[2], id[3]};
        QCOMPARE(record.weak_ids(), weak_pass);

        // Clearing one subject leaves the meteorology answer, counted again below.
        study::clear_record(*c, law);
        const auto cleared = study::SubjectRecord::load(*c, law);
        QCOMPARE(cleared.figures(today).answered, 0);
        QVERIFY(cleared.weak_ids().isEmpty());
        QCOMPARE(study::SubjectRecord::load(*c, table::meteorology).figures(today).answered, 1);
    }

    // The chart's rate line runs through days next to each other that have answers and stops
    // over a day without; a day's rate stands alone when both its neighbours are empty.
    void rate_runs_leave_the_days_without_answers_open() {
        QFETCH(QList<int>, answered);  // answers per day; a day with answers has one right
        QFETCH(QString, runs);         // "index:rate" per point, runs split by '|'
        std::vector<study::DayFigures> days;
        for (const int a : answered) {
            // Each day has one right answer when it has any, so its rate is 100 divided by its
            // answers: 2 gives 50, 4 gives 25.
            days.push_back({QDate(2026, 3, 1).addDays(qint64(days.size())), a, a > 0 ? 1 : 0});
        }
        QStringList seen;
        // Points of a run joined by spaces and runs by '|', so the whole shape compares as one
        // string.
        for (const auto& run : study::rate_runs(days)) {
            QStringList points;
            for (const study::RatePoint& p : run) {
                points << QString("%1:%2").arg(p.index).arg(p.rate);
            }
            seen << points.join(' ');
        }
        QCOMPARE(seen.join('|'), runs);
    }
    void rate_runs_leave_the_days_without_answers_open_data() {
        QTest::addColumn<QList<int>>("answered");
        QTest::addColumn<QString>("runs");
        QTest::newRow("no answers") << QList<int>{0, 0, 0} << QString();
        QTest::newRow("one run") << QList<int>{1, 2, 4} << QString("0:100 1:50 2:25");
        // Empty days 1 and 2 split the line: day 0 alone, then days 3 and 4 together.
        QTest::newRow("gap in the middle") << QList<int>{1, 0, 0, 2, 1} << QString("0:100|3:50 4:100");
        // Days 1 and 3 both have empty neighbours, so each is a run of one point.
        QTest::newRow("lone days") << QList<int>{0, 4, 0, 1, 0} << QString("1:25|3:100");
        // No days at all give no runs, the same as days without answers.
        QTest::newRow("nothing") << QList<int>{} << QString();
    }

    void the_pass_recorder_keeps_the_first_answer_of_each_question() {
        ProgramFolder folder;
        auto c = open(folder);
        // Trace: question 1 keeps its first answer, wrong after 7 seconds; 2's skip is turned into
        // its later wrong; 3 stays a skip; the new pass gives 1 another row; the disabled recorder
        // writes nothing. Stored outcomes read 0 right, 1 wrong, 2 skipped in the rows below.
        study::PassRecorder recorder;
        const QDateTime t0 = at(QDate(2026, 3, 1), 9);
        recorder.start_pass();
        recorder.question_shown(t0);
        // Seconds run from the last question_shown: 7 here.
        QVERIFY(recorder.answered(*c, law, 1, Outcome::wrong, t0.addSecs(7)));
        // A second answer to the same question in the same pass is not recorded, and answered
        // returns false.
        QVERIFY(!recorder.answered(*c, law, 1, Outcome::right, t0.addSecs(9)));
        recorder.question_shown(t0.addSecs(9));
        QVERIFY(recorder.answered(*c, law, 2, Outcome::skipped, t0.addSecs(12)));
        recorder.question_shown(t0.addSecs(13));
        QVERIFY(recorder.answered(*c, law, 3, Outcome::skipped, t0.addSecs(15)));
        recorder.question_shown(t0.addSecs(20));
        // The first real answer after a skip is the question's answer: the skip becomes wrong.
        QVERIFY(recorder.answered(*c, law, 2, Outcome::wrong, t0.addSecs(25)));
        QVERIFY(!recorder.answered(*c, law, 2, Outcome::right, t0.addSecs(27)));
        recorder.question_shown(t0.addSecs(27));
        // A second skip of a question already skipped in the pass writes nothing.
        QVERIFY(!recorder.answered(*c, law, 3, Outcome::skipped, t0.addSecs(28)));  // left: stays skipped
        // A new pass forgets what the last pass answered, so question 1 is recorded again.
        recorder.start_pass();
        recorder.question_shown(t0.addSecs(30));
        QVERIFY(recorder.answered(*c, law, 1, Outcome::right, t0.addSecs(31)));
        // Switched off, the recorder writes nothing and reports false.
        recorder.enabled = false;
        QVERIFY(!recorder.answered(*c, law, 3, Outcome::right, t0.addSecs(40)));

        Statement rows = c->prepare("select " + quoted(field::question_id) + ", " + quoted(field::outcome) + ", " +
                                    quoted(field::seconds_spent) + " from " + quoted(table::study_record) +
                                    " order by rowid");
        QList<QList<qint64>> seen;
        while (rows.step()) {
            seen << QList<qint64>{rows.column(0).toLongLong(), rows.column(1).toLongLong(), rows.column(2).toLongLong()};
        }
        // The answer after a skip takes the skip's place as a row of its own, dated when it was
        // given: after the rows written meanwhile.
        const QList<QList<qint64>> expected{{1, 1, 7}, {3, 2, 2}, {2, 1, 3}, {1, 0, 1}};
        // Four rows: 2's skip row is gone, and its wrong row comes after 3's skip and carries 3
        // seconds, the 12 − 9 of the skip, not the 5 since question 2 was shown again.
        QCOMPARE(seen, expected);
    }

    // The memory of a question is a replay of its own subject's record: right is Good, wrong is
    // Again, a skip is nothing; a deleted question drops out and a cleared record clears it all.
    void the_memory_of_a_question_replays_its_record() {
        ProgramFolder folder;
        auto c = open(folder);
        const qint64 a = id_of(*c, law, "101");
        const qint64 b = id_of(*c, law, "102");
        const qint64 deleted = id_of(*c, law, "103");
        QVERIFY(a > 0 && b > 0 && deleted > 0);
        const QDate first_day(2026, 3, 1);
        // Julian day numbers are the days the memory model is fed, so the expected replay below is
        // built in them.
        const qint64 day0 = first_day.toJulianDay();
        study::add_answer(*c, {a, law, at(first_day, 9), Outcome::wrong, 5});
        study::add_answer(*c, {a, law, at(first_day, 10), Outcome::right, 5});
        study::add_answer(*c, {a, law, at(first_day.addDays(2), 9), Outcome::skipped, 0});
        study::add_answer(*c, {a, law, at(first_day.addDays(2), 9, 5), Outcome::right, 5});
        study::add_answer(*c, {b, law, at(first_day.addDays(3), 9), Outcome::right, 5});
        // An engineering row with b's identity, wrong: kept out of law's replay and counted in
        // engineering's.
        study::add_answer(*c, {b, table::engineering, at(first_day, 8), Outcome::wrong, 5});  // same number, other subject
        study::add_answer(*c, {deleted, law, at(first_day, 9), Outcome::wrong, 5});
        // Deleted after its answer, so its history drops out of the replay.
        c->exec("delete from " + quoted(law) + " where " + quoted(field::question_id) + " = " + QString::number(deleted));

        const study::MemoryModel model;
        const QHash<qint64, study::QuestionMemory> memories = study::replay_subject(*c, law);
        // Two memories, a and b; the deleted question is missing.
        QCOMPARE(memories.size(), 2);
        // The skip on day0 + 2 is left out: a replays as Again and Good on day0 and Good on day0 +
        // 2, three reviews.
        const study::QuestionMemory expected_a = study::replay(
            model, {{day0, study::Grade::again}, {day0, study::Grade::good}, {day0 + 2, study::Grade::good}});
        QCOMPARE(memories[a].state.stability, expected_a.state.stability);
        QCOMPARE(memories[a].state.difficulty, expected_a.state.difficulty);
        QCOMPARE(memories[a].reviews, 3);
        QCOMPARE(memories[a].last_day, day0 + 2);
        // b's single right answer gives the model's first Good.
        QCOMPARE(memories[b].state.stability, model.first(study::Grade::good).stability);
        QCOMPARE(memories[b].last_day, day0 + 3);

        study::clear_record(*c, law);
        QVERIFY(study::replay_subject(*c, law).isEmpty());
        // Clearing law leaves engineering's one memory.
        QCOMPARE(study::replay_subject(*c, table::engineering).size(), 1);
    }

    // The replay kept in the file and taken up at each reading is, after every kind of change to
    // the record or the questions, what a replay of the whole record gives; it is taken up where
    // only answers were added, and made anew where anything else changed.
    void the_kept_replay_is_always_the_replay_of_the_whole_record() {
        ProgramFolder folder;
        auto c = open(folder);
        QVERIFY(has_table(*c, table::record_summary));
        const study::MemoryModel model;
        const QDate first_day(2026, 3, 1);
        QDate today = first_day.addDays(12);
        QList<qint64> ids;
        // Questions 101 to 105, indexed 0 to 4 by answer and some_days.
        for (const QString n : {"101", "102", "103", "104", "105"}) {
            ids << id_of(*c, law, n);
        }
        QDateTime clock = at(first_day, 8);
        int added = 0;
        // Each answer moves the shared clock on, seven minutes by default, and counts into added.
        const auto answer = [&](int question, Outcome outcome, int after_minutes = 7) {
            clock = clock.addSecs(60 * after_minutes);
            study::add_answer(*c, {ids[question], law, clock, outcome, 5});
            ++added;
        };
        // Each day five answers: wrong where (q + d) % 3 is 0, else question 4 skipped and the
        // rest right. On the first day, d = 0, questions 0 and 3 are wrong, 4 is skipped, 1 and 2
        // are right.
        const auto some_days = [&](int days) {
            for (int d = 0; d < days; ++d) {
                clock = clock.addDays(1);
                for (int q = 0; q < 5; ++q) {
                    answer(q, (q + d) % 3 == 0 ? Outcome::wrong : (q == 4 ? Outcome::skipped : Outcome::right));
                }
            }
        };
        // Compares the replay replay_record takes up, and whether it took it up, with one built
        // here from every question fact and every answer; readiness, memories, figures and daily
        // counts must agree.
        const auto check = [&](const char* step, bool taken_up) {
            const qint64 day = today.toJulianDay();
            study::ReplayRun run;
            const study::SubjectReplay kept = study::replay_record(*c, law, day, model, &run);
            // Start day is day − summary_days + 1: a window of summary_days days ending today.
            study::SubjectReplay whole(study::read_question_facts(*c, law), model, day - study::summary_days + 1);
            for (const study::RecordedAnswer& a : study::read_answers(*c, law)) {
                whole.answer(a);
            }
            QVERIFY2(run.taken_up == taken_up, step);
            // The same arguments go to both assessments, so any difference comes from the replays.
            const study::Readiness r1 = study::assess(kept, {3, 60}, day, 30);
            const study::Readiness r2 = study::assess(whole, {3, 60}, day, 30);
            QVERIFY2(r1.answers == r2.answers && r1.today.right_count == r2.today.right_count &&
                         r1.expected_by_day == r2.expected_by_day, step);
            QVERIFY2(r1.calibration.predicted == r2.calibration.predicted &&
                         r1.calibration.log_loss == r2.calibration.log_loss &&
                         r1.calibration.mean_chance == r2.calibration.mean_chance,
                     step);
            QVERIFY2(r1.memories.keys() == r2.memories.keys(), step);
            for (auto m = r1.memories.cbegin(); m != r1.memories.cend(); ++m) {
                const study::QuestionMemory& other = r2.memories[m.key()];
                QVERIFY2(m->state.stability == other.state.stability && m->state.difficulty == other.state.difficulty &&
                             m->last_day == other.last_day && m->reviews == other.reviews,
                         step);
            }
            const study::SubjectRecord f1 = study::SubjectRecord::from(kept, law);
            const study::SubjectRecord f2 = study::SubjectRecord::from(whole, law);
            const study::SubjectFigures a = f1.figures(today), b = f2.figures(today);
            QVERIFY2(a.questions == b.questions && a.answered == b.answered && a.latest_right == b.latest_right &&
                         a.answers_7 == b.answers_7 && a.answers_30 == b.answers_30,
                     step);
            QVERIFY2(f1.weak_ids() == f2.weak_ids(), step);
            const auto d1 = f1.daily(first_day, today), d2 = f2.daily(first_day, today);
            QVERIFY2(std::equal(d1.begin(), d1.end(), d2.begin(), d2.end(),
                                [](const auto& x, const auto& y) { return x.answered == y.answered && x.right == y.right; }),
                     step);
        };

        // With nothing kept yet, the first reading makes the replay anew.
        check("nothing recorded yet", false);
        some_days(4);
        check("answers added", true);
        // A second reading with nothing new still counts as taken up.
        check("nothing new", true);
        study::PassRecorder recorder;
        recorder.start_pass();
        clock = clock.addSecs(60);
        QVERIFY(recorder.answered(*c, law, ids[2], Outcome::skipped, clock));
        // A skip written through the pass recorder is taken up like any answer.
        check("a skip in a pass", true);
        answer(0, Outcome::right);
        clock = clock.addSecs(60);
        QVERIFY(recorder.answered(*c, law, ids[2], Outcome::wrong, clock));
        // The later answer takes the skip's place, and the kept replay still takes it up.
        check("the skipped question answered later in the pass", true);
        // One minus the outcome swaps right (0) and wrong (1) on a row already read, which forces
        // a replay made anew.
        c->exec("update " + quoted(table::study_record) + " set " + quoted(field::outcome) + " = 1 - " +
                quoted(field::outcome) + " where rowid = 3");
        check("an answer changed by another program", false);
        c->exec("delete from " + quoted(table::study_record) + " where rowid = 4");
        check("an answer deleted", false);
        // Deleting the latest skip is taken up, unlike the deleted answer just before.
        c->exec("delete from " + quoted(table::study_record) + " where rowid = (select max(rowid) from " +
                quoted(table::study_record) + " where " + quoted(field::outcome) + " = 2)");
        check("a skip deleted", true);
        // Rowid 4, freed above, gets a right answer for ids[1] dated a minute after the clock: new
        // in time but placed among rows already read.
        c->exec("insert into " + quoted(table::study_record) + " (rowid, " + quoted(field::question_id) + ", " +
                quoted(field::subject) + ", " + quoted(field::answered_at) + ", " + quoted(field::answered_day) + ", " +
                quoted(field::outcome) + ", " + quoted(field::seconds_spent) + ") values (4, " +
                QString::number(ids[1]) + ", '" + law + "', " + QString::number(clock.toSecsSinceEpoch() + 60) +
                ", " + QString::number(today.toJulianDay()) + ", 0, 3)");
        check("a row put back among those already read", false);
        some_days(2);
        check("more answers", true);
        // Emptying the fifth choice makes the replay anew.
        c->exec("update " + quoted(law) + " set " + quoted(field::choice(5)) + " = '' where " +
                quoted(field::question_id) + " = " + QString::number(ids[1]));
        check("a question's fifth choice removed", false);
        // A correct answer of 9, beyond the five choices.
        c->exec("update " + quoted(law) + " set " + quoted(field::correct) + " = 9 where " +
                quoted(field::question_id) + " = " + QString::number(ids[3]));
        check("a question's answer made unusable", false);
        c->exec("update " + quoted(law) + " set " + quoted(field::question) + " = 'x' where " +
                quoted(field::question_id) + " = " + QString::number(ids[3]));
        // An edited text, unlike the choice and answer changes, keeps the replay.
        check("a question's text edited", true);
        // A question with 番号 99, 例題番号 199, four choices and answer 2 joins the subject.
        c->exec("insert into " + quoted(law) + " (" + quoted(field::number) + ", " + quoted(field::example_number) +
                ", " + quoted(field::question) + ", " + quoted(field::choice(1)) + ", " + quoted(field::choice(2)) +
                ", " + quoted(field::choice(3)) + ", " + quoted(field::choice(4)) + ", " + quoted(field::correct) +
                ") values (99, '199', '新しい問題', 'a', 'b', 'c', 'd', 2)");
        check("a question added", false);
        c->exec("delete from " + quoted(law) + " where " + quoted(field::question_id) + " = " + QString::number(ids[4]));
        // ids loses the deleted question so later answers do not name it.
        ids.removeLast();
        check("a question deleted", false);
        const QDateTime later = clock;
        clock = clock.addDays(-3);
        answer(1, Outcome::right);
        // An answer dated three days before the last one forces a replay made anew.
        check("an answer dated before the last (the clock set back)", false);
        clock = later;
        // Nine days on, the window moves and the replay is still taken up.
        today = today.addDays(9);
        some_days(1);
        check("days later", true);
        study::add_answer(*c, {ids[0], table::engineering, clock.addSecs(5), Outcome::wrong, 5});
        // Another subject's answer leaves law's replay as it is.
        check("an answer in another subject", true);
        study::clear_record(*c, law);
        check("the record cleared", false);
        some_days(1);
        check("answers after the clearing", true);
        // Over 30 answers went in, so the comparisons covered a sizeable record.
        QVERIFY(added > 30);
    }

    // Each answer keeps the choice picked first; the weak list names the wrong choice picked most
    // often (the lower one of a tie), and says nothing where the record holds no picked choice.
    void the_weak_list_names_the_wrong_choice_picked_most_often() {
        ProgramFolder folder;
        auto c = open(folder);
        const qint64 a = id_of(*c, law, "101");
        const qint64 b = id_of(*c, law, "102");
        const qint64 old = id_of(*c, law, "103");
        const QDate day(2026, 3, 1);
        study::PassRecorder recorder;
        // a's wrong picks are 4 three times and 2 twice; its right pick of 3 does not count, so 4
        // with 3 times.
        const QList<std::pair<int, Outcome>> answers_of_a{
            {4, Outcome::wrong}, {2, Outcome::wrong}, {4, Outcome::wrong}, {3, Outcome::right}, {2, Outcome::wrong}, {4, Outcome::wrong}};
        for (int i = 0; i < answers_of_a.size(); ++i) {
            recorder.start_pass();
            QVERIFY(recorder.answered(*c, law, a, answers_of_a[i].second, at(day.addDays(i), 9), answers_of_a[i].first));
        }
        // b: a tie between 1 and 3, and a skip later answered wrong with 5 in the same pass.
        recorder.start_pass();
        QVERIFY(recorder.answered(*c, law, b, Outcome::wrong, at(day, 10), 3));
        recorder.start_pass();
        QVERIFY(recorder.answered(*c, law, b, Outcome::wrong, at(day.addDays(1), 10), 1));
        recorder.start_pass();
        QVERIFY(recorder.answered(*c, law, b, Outcome::skipped, at(day.addDays(2), 10), 0));
        // The pass's skip of b is answered wrong with 5, which takes the skip's place; the second
        // try with 1 is not recorded.
        QVERIFY(recorder.answered(*c, law, b, Outcome::wrong, at(day.addDays(2), 11), 5));
        QVERIFY(!recorder.answered(*c, law, b, Outcome::wrong, at(day.addDays(2), 12), 1));  // a second try: nothing
        recorder.start_pass();
        // b's wrong picks are then 3, 1, 5 and 1, so 1 with 2 times; had the second try counted, 1
        // would stand at 3.
        QVERIFY(recorder.answered(*c, law, b, Outcome::wrong, at(day.addDays(3), 10), 1));
        // Written without a picked choice, so old's usual wrong choice reads (0, 0).
        study::add_answer(*c, {old, law, at(day, 8), Outcome::wrong, 5});  // as recorded before choices were kept

        // Only old's row is a skip or has no picked choice: b's skip row is gone and every
        // recorded answer has a choice.
        QCOMPARE(single_value(*c, "select count(*) from " + quoted(table::study_record) + " where " +
                                      quoted(field::outcome) + " = 2 or " + quoted(field::picked_choice) + " is null"),
                 1);
        const QList<std::tuple<qint64, int, int>> expected{{a, 4, 3}, {b, 1, 2}, {old, 0, 0}};
        for (const auto& [id, choice, times] : expected) {
            QCOMPARE(study::usual_wrong_choice(*c, law, id), std::make_pair(choice, times));
        }
        const study::SubjectRecord record = study::SubjectRecord::load(*c, law);
        const std::vector<study::WeakQuestion> weak = record.weakest(*c, 10);
        // All three are weak, each ending wrong, and each entry carries the same choice and times
        // as the direct lookup.
        QCOMPARE(int(weak.size()), 3);
        for (const study::WeakQuestion& q : weak) {
            const auto wanted = study::usual_wrong_choice(*c, law, q.id);
            QCOMPARE(std::make_pair(q.usual_wrong_choice, q.usual_wrong_times), wanted);
        }
    }

    // The desired retention lives in the settings row; whatever is stored there reads within
    // 0.80 to 0.97, and nothing stored yet reads as 0.90.
    void the_desired_retention_is_kept_within_its_range() {
        ProgramFolder folder;
        auto c = open(folder);
        // Nothing saved yet reads 0.9.
        QCOMPARE(study::read_desired_retention(*c), 0.9);
        QCOMPARE(study::save_desired_retention(*c, 0.85), 0.85);
        QCOMPARE(study::read_desired_retention(*c), 0.85);
        // Saving 1.5 stores and returns the upper bound 0.97.
        QCOMPARE(study::save_desired_retention(*c, 1.5), 0.97);
        const QList<std::pair<QString, double>> stored{{"-5", 0.8}, {"0.999", 0.97}, {"'abc'", 0.9}, {"null", 0.9},
                                                       {"0.93", 0.93}};
        for (const auto& [value, read] : stored) {
            // Raw values written by SQL, past save_desired_retention: -5 reads as the lower bound,
            // 0.999 as the upper, text and null as the default.
            c->exec("update " + quoted(table::settings) + " set " + quoted(field::desired_retention) + " = " + value);
            QCOMPARE(study::read_desired_retention(*c), read);
        }
    }

    // Marking twice keeps one mark, unmarking removes it, and a mark belongs to one subject.
    void a_bookmark_is_one_mark_per_question_and_subject() {
        ProgramFolder folder;
        auto c = open(folder);
        const qint64 a = id_of(*c, law, "101");
        QVERIFY(a > 0);
        const QDateTime t = at(QDate(2026, 3, 1), 9);
        study::set_bookmark(*c, law, a, true, t);
        // Marked again a day later; one row remains and keeps the first time.
        study::set_bookmark(*c, law, a, true, t.addDays(1));
        QCOMPARE(single_value(*c, "select count(*) from " + quoted(table::bookmarks)), 1);
        QCOMPARE(single_value(*c, "select " + quoted(field::marked_at) + " from " + quoted(table::bookmarks)),
                 t.toSecsSinceEpoch());
        // The mark on law does not show on engineering under the same identity.
        QVERIFY(!study::is_bookmarked(*c, table::engineering, a));
        QVERIFY(study::bookmarked_questions(*c, table::engineering).isEmpty());
        // Unmarking removes the row, whatever time is passed.
        study::set_bookmark(*c, law, a, false, t);
        QVERIFY(study::bookmarked_questions(*c, law).isEmpty());
    }

    // Due: the chance of recall today is below the desired retention. A Good first answer keeps a
    // question for its stability in days (2.3065 at the default parameters), an Again for 0.212.
    void due_questions_come_most_overdue_first() {
        const study::MemoryModel model;
        QHash<qint64, study::QuestionMemory> memories;
        memories[1] = study::replay(model, {{1000, study::Grade::good}});   // due on day 1003
        memories[2] = study::replay(model, {{990, study::Grade::again}});   // due on day 991
        memories[3] = study::replay(model, {{1000, study::Grade::easy}});   // due on day 1009
        QCOMPARE(study::due_day(model, memories[1], 0.9), qint64(1003));

        const auto ids = [](const std::vector<study::DueQuestion>& due) {
            QList<qint64> list;
            for (const auto& d : due) {
                list << d.question_id;
            }
            return list;
        };
        // On day 1002 only question 2 is due, eleven days past its 991.
        QCOMPARE(ids(study::due_questions(memories, 1002, 0.9)), QList<qint64>{2});
        const std::vector<study::DueQuestion> due = study::due_questions(memories, 1003, 0.9);
        // On day 1003 question 1 joins, after question 2, which has been due longer.
        QCOMPARE(ids(due), (QList<qint64>{2, 1}));
        // On its due day question 1's chance of recall has fallen under 0.9 but not under 0.85.
        QVERIFY(due[1].retrievability < 0.9 && due[1].retrievability > 0.85);
        // A higher retention brings every question forward: at 0.97 the Good one is due on day
        // 1001 and the Easy one on 1002.
        QCOMPARE(ids(study::due_questions(memories, 1002, 0.97)), (QList<qint64>{2, 1, 3}));
        // Seven days from 1004 count every question due on or before each day: 2 and 1 already, 3
        // joining on day 1009, the sixth.
        QCOMPARE(study::due_by_day(memories, 1004, 7, 0.9), (std::vector<int>{2, 2, 2, 2, 2, 3, 3}));
        // Zero days give an empty list.
        QVERIFY(study::due_by_day(memories, 1004, 0, 0.9).empty());
    }
};

// Builds main with a core application and no GUI, running every slot of the class.
QTEST_GUILESS_MAIN(TestStudyRecord)
#include "test_study_record.moc"
