// The cursor that reads a question's texts and figure only for the rows it visits must answer
// every operation exactly as the cursor that reads every row whole when it is opened: the same
// script runs on both, each over its own copy of one small database, and every step compares.
#include <QtTest>
#include <functional>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/practice/pass_setup.h"
#include "core/practice/practice_pass.h"
#include "support/program_folder.h"
#include "support/seeded_random.h"

using namespace data;
using testing_support::ProgramFolder;
using testing_support::test_password;

namespace {

// With 40 rows, each of the moduli used in fixture_bank (4 to 9) picks out several rows, so every
// special case occurs more than once.
constexpr int fixture_size = 40;  // more rows than the cursor keeps read at once

// A step of a script: does something to the cursor and says what it answered.
using Step = std::function<QString(Recordset&)>;

// Renders a value with its type name, so both cursors must agree on type as well as content. For
// example, integer 4 shows as int:4 and the text "4" as QString:4. A blob shows as blob: plus hex,
// and an invalid or null value shows as NULL.
QString shown(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return "NULL";
    }
    if (v.typeId() == QMetaType::QByteArray) {
        return "blob:" + QString::fromLatin1(v.toByteArray().toHex());
    }
    return QString::fromLatin1(v.typeName()) + ":" + v.toString();
}

// Wraps an action that answers nothing. Its empty answer means only the cursor state that run
// appends is compared for that step.
Step act(std::function<void(Recordset&)> f) {
    return [f](Recordset& rs) {
        f(rs);
        return QString();
    };
}

// Wraps a query; its answer goes through shown, so a type difference alone makes the two cursors
// differ.
Step ask(std::function<QVariant(Recordset&)> f) {
    return [f](Recordset& rs) { return shown(f(rs)); };
}

// Every record's value of `field` from the first to eof, in the current order.
Step walk(const QString& field) {
    // Moving leaves the cursor at eof, which is part of what the comparison sees after this step.
    return [field](Recordset& rs) {
        QStringList values;
        for (rs.move_first(); !rs.eof(); rs.move_next()) {
            values << shown(rs.value(field));
        }
        return values.join(", ");
    };
}

// Only the found or not-found answer is returned; where find leaves the cursor shows up in the
// state compared after the step.
Step find(const QString& field, const QVariant& value) {
    return [field, value](Recordset& rs) { return QString(rs.find(field, value) ? "found" : "not found"); };
}

Step set(const QString& field, const QVariant& value) {
    return act([field, value](Recordset& rs) { rs.set_value(field, value); });
}

// Reads by position, so a lazy cursor must fetch rows it never stood on.
Step value_at(int position, const QString& field) {
    return ask([position, field](Recordset& rs) { return rs.value_at(position, field); });
}

// Where the cursor stands and every field of the record it stands on.
QString state(Recordset& rs) {
    // The header holds what both cursors must agree on even when no record is current: record
    // count, bof, eof and position.
    QString out = QString("count=%1 bof=%2 eof=%3 at=%4")
                      .arg(rs.record_count())
                      .arg(rs.bof())
                      .arg(rs.eof())
                      .arg(rs.position());
    // Reading a field with no current record throws DataError. That case is recorded as "no
    // record", so both cursors must fail at the same places.
    try {
        for (const QString& f : rs.fields()) {
            out += " | " + f + "=" + shown(rs.value(f));
        }
    } catch (const DataError&) {
        out += " | no record";
    }
    return out;
}

// Every stored value of every record, in the current order, without moving.
QString every_value(Recordset& rs) {
    // Reads by position without moving, so the final comparison covers every row, including rows
    // the script never visited.
    QStringList rows;
    for (int p = 0; p < rs.record_count(); ++p) {
        QStringList values;
        for (const QString& f : rs.fields()) {
            values << shown(rs.value_at(p, f));
        }
        rows << values.join(" ");
    }
    return rows.join("\n");
}

// What the file holds in a table, row by row.
QString file_rows(Connection& c, const QString& table_name) {
    // Reads the table straight through SQL, ordered by rowid, so writes are compared as stored in
    // the file, whatever either cursor holds in memory.
    Statement select = c.prepare("select rowid, * from " + quoted(table_name) + " order by rowid");
    QStringList rows;
    while (select.step()) {
        QStringList values;
        for (int i = 0; i < select.column_count(); ++i) {
            values << shown(select.column(i));
        }
        rows << values.join(" ");
    }
    return rows.join("\n");
}

// sample_bank(0) gives subjects with no questions; each subject but meteorology then gets 40.
// correct is 1 + n % 5, so it cycles 1 to 5. Rows 7, 14, 21, 28 and 35 get example number "abc",
// and the others get 100 + n % 9, which repeats. Rows 9, 18, 27 and 36 have an empty fifth choice,
// every fifth row has a figure, every fourth has an explanation and source, and every eighth is
// fixed pitch.
std::vector<BankSubject> fixture_bank() {
    auto bank = testing_support::sample_bank(0);
    for (BankSubject& s : bank) {
        if (s.table_name == table::meteorology) {
            continue;  // left empty
        }
        for (int n = 1; n <= fixture_size; ++n) {
            BankQuestion q = testing_support::sample_question(n, 1 + n % 5);
            q.example_number = n % 7 == 0 ? QString("abc") : QString::number(100 + n % 9);  // repeated
            if (n % 6 == 0) {
                q.text = "同じ問題";
            }
            if (n == 13) {
                q.text = "7";  // reads as a number
            }
            if (n % 9 == 0) {
                q.choices[4].clear();
            }
            if (n % 5 == 0) {
                // The length is given explicitly so the whole literal is taken; the row number
                // appended makes each figure distinct.
                q.figure = QByteArray("\xff\xd8\xff\xe0 figure ", 12) + QByteArray::number(n);
            }
            if (n % 4 == 0) {
                q.explanation = "解説 " + QString::number(n);
                q.source = "根拠 " + QString::number(n);
            }
            q.fixed_pitch = n % 8 == 0;
            s.questions.push_back(q);
        }
    }
    return bank;
}

// The check and skip marks are set before the renumbering below, so they follow the original
// numbers. For example, row 9 is checked by 9 % 3 and keeps that mark after rows 8 and 9 both
// become 9. Row 10's check is then made NULL, so a third state exists besides 0 and 1.
void mark_some(Connection& c, const QString& table_name) {
    const QString t = quoted(table_name);
    c.exec("update " + t + " set " + quoted(field::check) + " = 1 where " + quoted(field::number) + " % 3 = 0");
    c.exec("update " + t + " set " + quoted(field::skip) + " = 1 where " + quoted(field::number) + " % 4 = 1");
    c.exec("update " + t + " set " + quoted(field::check) + " = NULL where " + quoted(field::number) + " = 10");
    // Equal numbers on rows whose later short columns order them against their row order.
    c.exec("update " + t + " set " + quoted(field::number) + " = 9 where " + quoted(field::number) + " in (8, 9)");
    // Rows 17 and 18 both become 17, giving a second tie that a stable sort must keep in row
    // order.
    c.exec("update " + t + " set " + quoted(field::number) + " = 17 where " + quoted(field::number) + " in (17, 18)");
}

// The length is explicit so the whole literal becomes the figure.
const QByteArray new_figure("\x89PNG new figure", 15);

}  // namespace

// Registering Step lets QTest data columns hold a QList<Step>.
Q_DECLARE_METATYPE(Step)

class TestLazyCursor : public QObject {
    Q_OBJECT

private slots:
    void both_cursors_answer_alike_data() {
        QTest::addColumn<QString>("table_name");
        QTest::addColumn<bool>("checked_only");
        QTest::addColumn<QList<Step>>("steps");
        using namespace field;
        const QString law = table::law;

        // Moves run past both ends, and move_to takes -5 and 999 as well as in-range positions.
        // Both cursors must report the same bof, eof and position each time.
        QTest::newRow("moves over the whole table") << law << false << QList<Step>{
            act([](Recordset& rs) { rs.move_next(); }), act([](Recordset& rs) { rs.move_next(); }),
            act([](Recordset& rs) { rs.move_previous(); }), act([](Recordset& rs) { rs.move_last(); }),
            act([](Recordset& rs) { rs.move_next(); }), act([](Recordset& rs) { rs.move_next(); }),
            act([](Recordset& rs) { rs.move_first(); }), act([](Recordset& rs) { rs.move_previous(); }),
            act([](Recordset& rs) { rs.move_previous(); }), act([](Recordset& rs) { rs.move_to(20); }),
            act([](Recordset& rs) { rs.move_to(-5); }), act([](Recordset& rs) { rs.move_to(999); }),
            act([](Recordset& rs) { rs.move_to(fixture_size - 1); }), walk(question), walk(figure)};

        // Sorts are applied one after another, so a stable sort's result depends on the order left
        // by the sort before it. Sorting by figure and explanation makes the lazy cursor compare
        // large fields of rows it has not read.
        QTest::newRow("stable sorts by small and large fields") << law << false << QList<Step>{
            act([](Recordset& rs) { rs.move_to(10); }), act([](Recordset& rs) { rs.sort(example_number); }),
            walk(number), act([](Recordset& rs) { rs.move_to(4); }), act([](Recordset& rs) { rs.sort(question); }),
            walk(number), act([](Recordset& rs) { rs.sort(figure); }), walk(number),
            act([](Recordset& rs) { rs.sort(explanation); }), walk(choice(5)),
            act([](Recordset& rs) { rs.sort(correct); }), walk(question),
            act([](Recordset& rs) { rs.sort(number); }), walk(explanation)};

        // Number 4 is searched as text and as an integer, and question 7 as an integer against the
        // row whose text is "7". The cursor is moved first between some repeated finds, so the
        // answers also depend on where each find starts.
        QTest::newRow("finds on small and large fields") << law << false << QList<Step>{
            find(number, "4"), find(number, 4), find(number, "2"), act([](Recordset& rs) { rs.move_first(); }),
            find(question, "同じ問題"), act([](Recordset& rs) { rs.move_next(); }), find(question, "同じ問題"),
            find(choice(3), "選択肢 17-3"), find(explanation, "解説 20"), find(choice(5), ""),
            act([](Recordset& rs) { rs.move_first(); }), find(choice(5), ""), find(example_number, "abc"),
            find(question, 7), act([](Recordset& rs) { rs.move_first(); }), find(question, 7),
            find(figure, QVariant()), act([](Recordset& rs) { rs.move_to(-1); }), find(source, "根拠 8")};

        // The id lists include 999, which matches no row; keep_in_order also gets 3 twice. Both
        // cursors must treat the missing and repeated ids alike.
        QTest::newRow("keep only and keep in order") << law << false << QList<Step>{
            act([](Recordset& rs) { rs.move_to(30); }), value_at(30, question),
            act([](Recordset& rs) { rs.keep_only(question_id, {3, 9, 27, 28, 999}); }), walk(question),
            value_at(1, figure), act([](Recordset& rs) { rs.keep_in_order(question_id, {28, 3, 3, 999, 9}); }),
            walk(question), walk(number)};

        // Reducing by a large field after keep_in_order makes the lazy cursor read question text
        // for only the kept rows, in their new order.
        QTest::newRow("keep in order, then keep only by a large field") << law << false << QList<Step>{
            act([](Recordset& rs) { rs.keep_in_order(question_id, {40, 13, 2, 39, 20, 1}); }), walk(question),
            value_at(4, explanation), act([](Recordset& rs) { rs.keep_only(question, {7}); }), walk(number)};

        // Reading large fields from the last row back to the first, then jumping between the ends,
        // makes the lazy cursor fetch rows out of order. The last two reads, at 40 and -1, lie
        // outside the table.
        QList<Step> back_and_forth;
        for (int p = fixture_size - 1; p >= 0; --p) {
            back_and_forth << value_at(p, question) << value_at(p, figure);
        }
        for (int p : {0, 39, 1, 38, 17, 16, 33, 2}) {
            back_and_forth << value_at(p, choice(5)) << value_at(p, explanation)
                           << ask([p](Recordset& rs) { return rs.flag_at(p, fixed_pitch); });
        }
        back_and_forth << value_at(fixture_size, question) << value_at(-1, number);
        QTest::newRow("value_at on large fields back and forth") << law << false << back_and_forth;

        // value and value_at are compared before and after update to show whether an unsaved write
        // is seen by position. The script also writes "x" to number and writes a field that does
        // not exist; any DataError these raise must arise on both cursors alike.
        QTest::newRow("writes of the current record") << law << false << QList<Step>{
            find(number, 5), value_at(4, question), set(question, "書き換えた問題"),
            ask([](Recordset& rs) { return rs.value(question); }), value_at(4, question),
            act([](Recordset& rs) { rs.update(); }), value_at(4, question), set(figure, new_figure),
            set(check, true), set(correct, "3"), act([](Recordset& rs) { rs.move_next(); }),
            act([](Recordset& rs) { rs.move_previous(); }), set(explanation, QVariant()), set(choice(5), ""),
            act([](Recordset& rs) { rs.update(); }), walk(figure), walk(question), set(number, "x"),
            act([](Recordset& rs) { rs.set_value("存在しない", 1); }), act([](Recordset& rs) { rs.update(); }),
            ask([](Recordset& rs) { return rs.text(explanation); })};

        // The script deletes at the last row twice in a row and deletes a new record that was
        // never saved. Each of these must leave both cursors at the same position and count.
        QTest::newRow("add new and delete") << law << false << QList<Step>{
            act([](Recordset& rs) { rs.add_new(); }), ask([](Recordset& rs) { return rs.value(question); }),
            set(number, 41), set(question, "新しい問題"), set(figure, new_figure),
            act([](Recordset& rs) { rs.update(); }), walk(question), act([](Recordset& rs) { rs.move_first(); }),
            find(number, 3), value_at(3, question), act([](Recordset& rs) { rs.delete_current(); }),
            value_at(2, choice(1)), act([](Recordset& rs) { rs.move_last(); }),
            act([](Recordset& rs) { rs.delete_current(); }), act([](Recordset& rs) { rs.delete_current(); }),
            act([](Recordset& rs) { rs.add_new(); }), set(question, "取り消す問題"),
            act([](Recordset& rs) { rs.delete_current(); }), act([](Recordset& rs) { rs.add_new(); }),
            act([](Recordset& rs) { rs.move_first(); }), walk(number), walk(explanation)};

        // FieldWriter writes by position without moving the cursor. The last write targets
        // position 40, one past the end.
        QTest::newRow("field writer on small and large fields") << law << false << QList<Step>{
            value_at(5, question), value_at(6, choice(1)), set(skip, true),
            act([](Recordset& rs) {
                Recordset::FieldWriter marks(rs, {check, skip});
                for (int p = 0; p < rs.record_count(); p += 3) {
                    // Every third row gets check = p % 2 and a null skip, so rows 0, 3 and 6 get
                    // 0, 1 and 0.
                    marks.write(p, {p % 2, QVariant()});
                }
            }),
            walk(check), walk(skip), value_at(5, question),
            act([](Recordset& rs) {
                Recordset::FieldWriter texts(rs, {question, choice(1), figure});
                texts.write(5, {"書いた問題", QVariant(), new_figure});
                texts.write(6, {QVariant(), "書いた選択肢", QVariant()});
            }),
            value_at(5, question), value_at(5, figure), value_at(6, choice(1)), value_at(6, question),
            act([](Recordset& rs) { Recordset::FieldWriter(rs, {number}).write(fixture_size, {1}); })};

        QTest::newRow("read rule on small and large fields") << law << false << QList<Step>{
            act([](Recordset& rs) {
                // The rule wraps question text and forces fixed_pitch to 1, so both cursors must
                // apply it to large fields and to flag_at alike.
                rs.set_read_rule([](const QString& f, const QVariant& v) {
                    if (f == question) {
                        return QVariant("«" + v.toString() + "»");
                    }
                    return f == fixed_pitch ? QVariant(1) : v;
                });
            }),
            walk(question), value_at(12, question), ask([](Recordset& rs) { return rs.flag_at(0, fixed_pitch); }),
            set(question, "代入"), ask([](Recordset& rs) { return rs.text(question); })};

        // The filter keeps only rows with the check mark set by mark_some. Clearing the mark and
        // updating tests whether the row stays in the set the same way on both cursors.
        QTest::newRow("only the rows marked wrong") << law << true << QList<Step>{
            walk(number), walk(question), act([](Recordset& rs) { rs.sort(question); }), walk(number),
            act([](Recordset& rs) { rs.move_first(); }), find(question, "同じ問題"), set(check, false),
            act([](Recordset& rs) { rs.update(); }), value_at(3, figure), walk(check)};

        // Meteorology was left without questions in fixture_bank, so each read here runs on an
        // empty table until add_new and update give it a row.
        QTest::newRow("an empty table") << QString(table::meteorology) << false << QList<Step>{
            act([](Recordset& rs) { rs.move_first(); }), act([](Recordset& rs) { rs.move_next(); }),
            ask([](Recordset& rs) { return rs.value(question); }), value_at(0, question), find(question, "x"),
            act([](Recordset& rs) { rs.sort(question); }), act([](Recordset& rs) { rs.add_new(); }),
            set(number, 1), set(question, "最初の問題"), act([](Recordset& rs) { rs.update(); }), walk(question)};

        // The settings table is not a subject table, so mark_some is skipped for it.
        QTest::newRow("the settings row") << QString(table::settings) << false << QList<Step>{
            ask([](Recordset& rs) { return rs.value(font_size); }), set(font_size, 14),
            act([](Recordset& rs) { rs.update(); }), ask([](Recordset& rs) { return rs.value(font_size); })};
    }

    void both_cursors_answer_alike() {
        QFETCH(QString, table_name);
        QFETCH(bool, checked_only);
        QFETCH(QList<Step>, steps);
        const auto bank = fixture_bank();
        // Each cursor gets its own copy of the same bank, so writes through one cannot change what
        // the other reads.
        ProgramFolder lazy_folder(bank);
        ProgramFolder whole_folder(bank);
        auto lazy_c = Connection::open(lazy_folder.database(), test_password);
        auto whole_c = Connection::open(whole_folder.database(), test_password);
        if (is_subject_table(table_name)) {
            mark_some(*lazy_c, table_name);
            mark_some(*whole_c, table_name);
        }
        // Confirms that both files start identical, so any later difference comes from the
        // cursors.
        QCOMPARE(file_rows(*lazy_c, table_name), file_rows(*whole_c, table_name));
        const RowFilter filter = checked_only ? RowFilter::checked_only : RowFilter::all;
        auto lazy = open_recordset(*lazy_c, table_name, filter, RowReading::when_visited);
        auto whole = open_recordset(*whole_c, table_name, filter, RowReading::whole_at_open);
        QCOMPARE(lazy->fields(), whole->fields());
        QCOMPARE(state(*lazy), state(*whole));
        // A step that throws is recorded as "DataError", so throwing on one cursor and not the
        // other fails the comparison. The state after the step is appended either way.
        auto run = [](const Step& step, Recordset& rs) {
            QString said;
            try {
                said = step(rs);
            } catch (const DataError&) {
                said = "DataError";
            }
            return said + " → " + state(rs);
        };
        for (int i = 0; i < steps.size(); ++i) {
            const QString on_lazy = run(steps[i], *lazy);
            const QString on_whole = run(steps[i], *whole);
            // QCOMPARE prints only the two strings, so the step index is logged separately.
            if (on_lazy != on_whole) {
                qWarning("step %d differs", i);
            }
            QCOMPARE(on_lazy, on_whole);
        }
        // The final checks compare every in-memory value and the stored rows after the whole
        // script has run.
        QCOMPARE(every_value(*lazy), every_value(*whole));
        QCOMPARE(file_rows(*lazy_c, table_name), file_rows(*whole_c, table_name));
    }

    // A walk over every row keeps the large fields of a few rows only; nothing large is read at open.
    void a_walk_keeps_only_a_few_rows_read() {
        // 300 rows is far more than the at most 32 rows whose large fields the lazy cursor is
        // allowed to keep.
        auto bank = testing_support::sample_bank(300);
        ProgramFolder folder(bank);
        auto c = Connection::open(folder.database(), test_password);
        auto rs = open_recordset(*c, table::law);
        QCOMPARE(rs->record_count(), 300);
        // Only the first rows' large fields are read at open, to know that the table can be read.
        const int at_open = rs->large_rows_kept();
        QVERIFY(at_open >= 1 && at_open <= 16);
        QCOMPARE(rs->value(field::number).toInt(), 1);
        // Position 200 holds number 201, because sample numbers start at 1.
        QCOMPARE(rs->value_at(200, field::number).toInt(), 201);
        QCOMPARE(rs->large_rows_kept(), at_open);  // a small field reads nothing more
        int walked = 0;
        for (rs->move_first(); !rs->eof(); rs->move_next()) {
            // The bool adds 1 or 0, so reaching 300 means every row's question text matched "問題 "
            // followed by its number.
            walked += rs->text(field::question) == "問題 " + QString::number(rs->value(field::number).toInt());
            QVERIFY(rs->large_rows_kept() <= 32);
        }
        QCOMPARE(walked, 300);
        QVERIFY(rs->large_rows_kept() > 0);
        // A cursor that reads whole rows at open counts no large rows kept, since that count
        // covers only what the lazy cursor caches.
        QCOMPARE(open_recordset(*c, table::law, RowFilter::all, RowReading::whole_at_open)->large_rows_kept(), 0);
    }

    // Setting up and starting a pass of any kind reads the large fields of the rows it deals from,
    // not of the whole subject, and deals the same question as over fully read rows.
    void a_pass_reads_only_the_rows_it_deals_data() {
        using Kind = practice::PassSetup::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("by_number");
        QTest::newRow("whole, by number") << int(Kind::whole) << true;
        QTest::newRow("whole, drawn") << int(Kind::whole) << false;
        QTest::newRow("wrong again") << int(Kind::wrong_again) << true;
        QTest::newRow("weak") << int(Kind::weak) << false;
        QTest::newRow("bookmarked") << int(Kind::bookmarked) << true;
        QTest::newRow("review") << int(Kind::review) << true;
        QTest::newRow("found") << int(Kind::found) << true;
    }

    void a_pass_reads_only_the_rows_it_deals() {
        QFETCH(int, kind);
        QFETCH(bool, by_number);
        practice::PassSetup setup;
        setup.kind = practice::PassSetup::Kind(kind);
        setup.order_by_number = by_number;
        setup.questions = {150, 20, 7};
        // Kinds that deal from a list of questions get the same ids, 150, 20 and 7, in the same
        // order.
        setup.review_order = {150, 20, 7};
        auto dealt = [&](RowReading reading) {
            // Each call builds a fresh folder, so the two readings start from identical files.
            ProgramFolder folder(testing_support::sample_bank(200));
            auto c = Connection::open(folder.database(), test_password);
            // Marking every even number gives the check-based kinds a non-empty set to deal from.
            c->exec("update " + quoted(table::law) + " set " + quoted(field::check) + " = 1 where " +
                    quoted(field::number) + " % 2 = 0");
            auto questions = practice::open_pass_questions(*c, table::law, setup);
            if (reading == RowReading::whole_at_open) {
                // The same set, read whole: the positions of both sets must hold the same rows.
                auto whole = open_recordset(*c, table::law, RowFilter::all, reading);
                // The fully read set is reduced to the lazy set's ids in the lazy set's order, so
                // the same position holds the same row in both.
                whole->keep_in_order(field::question_id, [&] {
                    QList<qint64> ids;
                    for (int p = 0; p < questions->record_count(); ++p) {
                        ids << questions->value_at(p, field::question_id).toLongLong();
                    }
                    return ids;
                }());
                questions = std::move(whole);
            }
            // A fixed seed and a fixed clock make both passes deal the same question.
            testing_support::SeededRandom random(7);
            practice::PracticePass pass(*c, random, [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 0)); });
            pass.start(questions.get(), table::law, setup, "09:00:00");
            return std::make_tuple(pass.current().text, pass.current().number, questions->record_count(),
                                   questions->large_rows_kept());
        };
        const auto [text, number, count, read] = dealt(RowReading::when_visited);
        QVERIFY(count > 0);
        // The first rows read at open and the window of the question dealt.
        QVERIFY2(read <= 32, qPrintable(QString::number(read)));
        QVERIFY(read >= 1);
        const auto [whole_text, whole_number, whole_count, whole_read] = dealt(RowReading::whole_at_open);
        QCOMPARE(text, whole_text);
        QCOMPARE(number, whole_number);
        // The large-row counts are not compared, because the fully read set always reports none.
        QCOMPARE(count, whole_count);
    }
};

QTEST_GUILESS_MAIN(TestLazyCursor)
#include "test_lazy_cursor.moc"
