// Writes that change a set of rows at once (clearing the marks of a run, renumbering a subject):
// which rows reach the file, what they hold afterwards, and that the recordset shows the same.
#include <QRegularExpression>
#include <QtTest>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/renumber.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/practice/run_marks.h"
#include "support/program_folder.h"
#include "support/question_snapshot.h"

using namespace data;
using namespace testing_support;
using practice::MarkReset;

namespace {

// Every helper below reads, logs and stores this one table.
const QString subject = table::engineering;

// An empty sample bank filled with questions 1..count in the first subject, so numbers and
// question texts run in the same order.
std::vector<BankSubject> one_subject(int count) {
    auto bank = sample_bank(0);
    for (int n = 1; n <= count; ++n) {
        bank[0].questions.push_back(sample_question(n));
    }
    return bank;
}

// Every update of a subject row is logged (by 問題), so a test can see which rows were written.
void log_writes(Connection& c) {
    c.exec("create temp table written (question TEXT)");
    c.exec("create temp trigger log_writes after update on " + quoted(subject) +
           " begin insert into written values (new." + quoted(field::question) + "); end");
}

QStringList written(Connection& c) {
    QStringList rows;
    // Sorted by question text so the list ignores the order of writes; with at most eight
    // questions, "問題 10" never appears out of place.
    Statement s = c.prepare("select question from temp.written order by question");
    while (s.step()) {
        rows << s.column(0).toString();
    }
    return rows;
}

// 問題 → the listed fields as stored, from the file.
QMap<QString, QString> stored(Connection& c, const QStringList& fields) {
    // Keyed by question text, so duplicate texts would overwrite one another. Each value is
    // field=stored_text joined by '|', in the table's column order.
    QMap<QString, QString> rows;
    Statement s = c.prepare("select * from " + quoted(subject));
    while (s.step()) {
        QStringList values;
        QString question;
        for (int i = 0; i < s.column_count(); ++i) {
            if (fields.contains(s.column_name(i))) {
                values << s.column_name(i) + "=" + stored_text(s.column(i));
            }
            if (s.column_name(i) == field::question) {
                question = s.column(i).toString();
            }
        }
        rows.insert(question, values.join('|'));
    }
    return rows;
}

// The same, as the recordset holds it.
QMap<QString, QString> held(const Recordset& rs, const QStringList& fields) {
    // Built from value_at in rs.fields() order; comparing it with stored relies on that order
    // matching the table's columns.
    QMap<QString, QString> rows;
    for (int i = 0; i < rs.record_count(); ++i) {
        QStringList values;
        for (const QString& f : rs.fields()) {
            if (fields.contains(f)) {
                values << f + "=" + stored_text(rs.value_at(i, f));
            }
        }
        rows.insert(rs.value_at(i, field::question).toString(), values.join('|'));
    }
    return rows;
}

}  // namespace

class TestSetWrites : public QObject {
    Q_OBJECT

private slots:
    // Questions 1..8; the SQL sets their marks. Which rows each kind of reset writes, and what
    // every row holds afterwards.
    void resetting_marks_writes_only_rows_that_carry_one_data() {
        // MarkReset is carried as an int in the data table and cast back with MarkReset(how).
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("wrong_ones");  // the recordset holds only the rows marked wrong
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("rewritten");

        // Marks: 3 checked, 2 skipped, 5 check NULL, 6 skip as text, 8 check -1; rows 1, 4 and 7
        // carry none.
        const QStringList marks{
            "update \"航空工学\" set \"チェック\" = 1 where \"番号\" = 3",
            "update \"航空工学\" set \"スキップ\" = 1 where \"番号\" = 2",
            "update \"航空工学\" set \"チェック\" = null where \"番号\" = 5",
            "update \"航空工学\" set \"スキップ\" = 'x' where \"番号\" = 6",
            "update \"航空工学\" set \"チェック\" = -1 where \"番号\" = 8",
        };
        QTest::newRow("new run: marked, NULL and text marks")
            << int(MarkReset::wrong_and_skipped) << false << marks
            << QStringList{"問題 2", "問題 3", "問題 5", "問題 6", "問題 8"};
        // wrong_only writes only the rows whose check field carries something (3, 5, 8) and leaves
        // 2 and 6 alone.
        QTest::newRow("redo pass over the whole table: the skips stay")
            << int(MarkReset::wrong_only) << false << marks << QStringList{"問題 3", "問題 5", "問題 8"};
        // The checked_only set holds 3 and 8; the NULL check on 5 keeps it out of the set, so it
        // is not written.
        QTest::newRow("redo pass over the wrong ones: NULL is not among them")
            << int(MarkReset::wrong_only) << true << marks << QStringList{"問題 3", "問題 8"};
        QTest::newRow("all clear: nothing written")
            << int(MarkReset::wrong_and_skipped) << false << QStringList{} << QStringList{};
        QTest::newRow("from the menu, numbers in place: only the marks")
            << int(MarkReset::renumber_and_clear) << false << marks
            << QStringList{"問題 2", "問題 3", "問題 5", "問題 6", "問題 8"};
        // After deleting 4, numbers run 1, 2.5, 3, 5, 6, 7, 8. Renumbered: 1 and 3 keep their
        // numbers, 2.5 becomes integer 2, and 5..8 become 4..7, so rows 2, 5, 6, 7 and 8 are
        // written.
        QTest::newRow("from the menu, a gap and a number stored as a real")
            << int(MarkReset::renumber_and_clear) << false
            << QStringList{"delete from \"航空工学\" where \"番号\" = 4",
                           "update \"航空工学\" set \"番号\" = 2.5 where \"番号\" = 2"}
            << QStringList{"問題 2", "問題 5", "問題 6", "問題 7", "問題 8"};
    }
    void resetting_marks_writes_only_rows_that_carry_one() {
        QFETCH(int, how);
        QFETCH(bool, wrong_ones);
        QFETCH(QStringList, setup);
        QFETCH(QStringList, rewritten);

        ProgramFolder folder(one_subject(8));
        auto c = Connection::open(folder.database(), test_password);
        for (const QString& sql : setup) {
            c->exec(sql);
        }
        // The negative lookahead keeps every field except 番号, チェック and スキップ: the ones a reset must
        // leave untouched.
        const QStringList others = subject_fields().filter(QRegularExpression("^(?!番号$|チェック$|スキップ$)"));
        const QMap<QString, QString> others_before = stored(*c, others);
        const QMap<QString, QString> marks_before = stored(*c, {field::check, field::skip});
        // Logging starts after setup, so the setup updates are not counted as writes.
        log_writes(*c);
        auto rs = open_recordset(*c, subject, wrong_ones ? RowFilter::checked_only : RowFilter::all);
        rs->sort(field::number);
        // The questions in the set before the reset; only these may change.
        QStringList in_set;
        for (int i = 0; i < rs->record_count(); ++i) {
            in_set << rs->value_at(i, field::question).toString();
        }

        practice::reset_marks(*c, *rs, MarkReset(how));

        QCOMPARE(written(*c), rewritten);
        QVERIFY(rs->eof());
        QCOMPARE(stored(*c, others), others_before);
        const QMap<QString, QString> after = stored(*c, subject_fields());
        const QMap<QString, QString> all_held = held(*rs, subject_fields());
        for (const QString& q : in_set) {
            QCOMPARE(all_held.value(q), after.value(q));
        }
        const QMap<QString, QString> marks_after = stored(*c, {field::check, field::skip});
        for (const QString& q : marks_after.keys()) {
            // section('|', 1) takes the part after the first '|', the skip entry, which follows
            // チェック in column order.
            const QString skip_before = marks_before.value(q).section('|', 1);
            // Rows outside the set keep their marks; wrong_only clears check to integer 0 and
            // keeps skip as it was; the other two kinds clear both.
            const QString expected =
                !in_set.contains(q) ? marks_before.value(q)
                : MarkReset(how) == MarkReset::wrong_only ? "チェック=int:0|" + skip_before
                                                          : QString("チェック=int:0|スキップ=int:0");
            QCOMPARE(marks_after.value(q), expected);
        }
        if (MarkReset(how) == MarkReset::renumber_and_clear) {
            // The set, sorted by number, must be numbered 1..n as integers in cursor order.
            for (int i = 0; i < rs->record_count(); ++i) {
                QCOMPARE(stored_text(rs->value_at(i, field::number)), "int:" + QString::number(i + 1));
            }
        }
    }

    // A save pending on the current record is made before the reset, and is cleared with the rest.
    void a_pending_assignment_is_saved_before_the_reset() {
        // The question text and check on record 2 are assigned without update; the reset must
        // store the new text and still clear the check to 0.
        ProgramFolder folder(one_subject(3));
        auto c = Connection::open(folder.database(), test_password);
        auto rs = open_recordset(*c, subject);
        rs->move_next();
        rs->set_value(field::question, "書き換えた問題");
        rs->set_value(field::check, true);
        practice::reset_marks(*c, *rs, MarkReset::wrong_and_skipped);

        const QMap<QString, QString> after = stored(*c, {field::check});
        QCOMPARE(after.keys(), (QStringList{"問題 1", "問題 3", "書き換えた問題"}));
        QCOMPARE(after.value("書き換えた問題"), QString("チェック=int:0"));
        QCOMPARE(held(*rs, subject_fields()), stored(*c, subject_fields()));
    }

    // Renumbering follows 例題番号 in the database's order: NULL first, numbers, then text; ties
    // keep the order of 番号. Only rows whose number changes are written, and the recordset that
    // renumbered shows the new numbers.
    void renumbering_writes_only_changed_numbers() {
        ProgramFolder folder(one_subject(8));
        {
            auto c = Connection::open(folder.database(), test_password);
            const QStringList setup{
                "update \"航空工学\" set \"例題番号\" = null where \"番号\" = 6",
                "update \"航空工学\" set \"例題番号\" = 103 where \"番号\" = 2",  // ties with 3
                "update \"航空工学\" set \"例題番号\" = 'B' where \"番号\" = 1",
                "update \"航空工学\" set \"例題番号\" = 'A' where \"番号\" = 4",
                "update \"航空工学\" set \"例題番号\" = 99.5 where \"番号\" = 8",
            };
            for (const QString& sql : setup) {
                c->exec(sql);
            }
        }
        app::AppContext context(folder.path());
        QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
        Connection& c = *context.db_connection;
        const QMap<QString, QString> others_before =
            stored(c, subject_fields().filter(QRegularExpression("^(?!番号).*")));
        log_writes(c);

        const std::unique_ptr<data::Recordset> rs = data::open_recordset(c, subject);
        app::renumber_rows(*rs);

        // Order: 6 (NULL), 8 (99.5), 2 and 3 (103, by 番号), 5, 7, then 'A' (4) and 'B' (1).
        const QMap<QString, QString> expected{
            {"問題 6", "番号=int:1"}, {"問題 8", "番号=int:2"}, {"問題 2", "番号=int:3"},
            {"問題 3", "番号=int:4"}, {"問題 5", "番号=int:5"}, {"問題 7", "番号=int:6"},
            {"問題 4", "番号=int:7"}, {"問題 1", "番号=int:8"},
        };
        QCOMPARE(stored(c, {field::number}), expected);
        // Only 5 keeps its number, so every other row is written.
        QCOMPARE(written(c), (QStringList{"問題 1", "問題 2", "問題 3", "問題 4", "問題 6", "問題 7",
                                          "問題 8"}));
        QCOMPARE(stored(c, subject_fields().filter(QRegularExpression("^(?!番号).*"))), others_before);
        QCOMPARE(held(*rs, subject_fields()), stored(c, subject_fields()));
        // The recordset that renumbered ends at eof.
        QVERIFY(rs->eof());
    }

    // Renumbering a table already in order writes nothing at all.
    void renumbering_a_numbered_table_writes_nothing() {
        // Questions 1..6 are already in order, so no row's number changes and the trigger logs
        // nothing.
        ProgramFolder folder(one_subject(6));
        app::AppContext context(folder.path());
        QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
        log_writes(*context.db_connection);
        app::renumber_table(*context.db_connection, subject);
        QCOMPARE(written(*context.db_connection), QStringList{});
    }

    // The writer refuses a position without a record and values that do not fit its fields.
    void the_field_writer_refuses_what_it_cannot_write() {
        ProgramFolder folder(one_subject(2));
        auto c = Connection::open(folder.database(), test_password);
        auto rs = open_recordset(*c, subject);
        // With two rows, valid positions are 0 and 1; 2 and -1 throw, and so does a list of values
        // shorter than the list of fields. Writing position 1 sets check to 1 and skip to NULL on
        // 問題 2, and the recordset shows the same values as the file.
        Recordset::FieldWriter writer(*rs, {field::check, field::skip});
        QVERIFY_THROWS_EXCEPTION(DataError, writer.write(2, {1, 1}));
        QVERIFY_THROWS_EXCEPTION(DataError, writer.write(-1, {1, 1}));
        QVERIFY_THROWS_EXCEPTION(DataError, writer.write(0, {1}));
        writer.write(1, {1, QVariant()});
        QCOMPARE(held(*rs, subject_fields()), stored(*c, subject_fields()));
        QCOMPARE(stored(*c, {field::check, field::skip}).value("問題 2"), QString("チェック=int:1|スキップ=null"));
    }
};

QTEST_GUILESS_MAIN(TestSetWrites)
#include "test_set_writes.moc"
