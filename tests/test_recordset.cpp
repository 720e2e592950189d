// The data layer: the encrypted file, the static cursor and its immediate writes.
#include <QFile>
#include <QtTest>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/sqlite_api.h"
#include "support/program_folder.h"

using namespace data;
using testing_support::ProgramFolder;
using testing_support::test_password;

class TestRecordset : public QObject {
    Q_OBJECT

    std::unique_ptr<Connection> open(const ProgramFolder& folder) {
        // Each call opens its own connection to the folder's database with the shared test
        // password, so a test can hold a second connection that reads what the first one wrote.
        return Connection::open(folder.database(), test_password);
    }

    // Rewinds with move_first and walks to eof, collecting one field per record in cursor order;
    // it leaves the cursor at eof, so callers call move_first again before reading a single
    // record.
    QList<QVariant> column(Recordset& rs, const QString& f) {
        QList<QVariant> values;
        for (rs.move_first(); !rs.eof(); rs.move_next()) {
            values << rs.value(f);
        }
        return values;
    }

private slots:
    // The file on disk must not start with the plain SQLite header; both a wrong and an empty
    // password must throw DataError instead of opening, and only the right password reads the five
    // law rows.
    void file_is_encrypted_and_opens_only_with_its_password() {
        ProgramFolder folder;
        QFile f(folder.database());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        f.close();
        QVERIFY_THROWS_EXCEPTION(DataError, Connection::open(folder.database(), "wrong"));
        QVERIFY_THROWS_EXCEPTION(DataError, Connection::open(folder.database(), ""));
        auto c = open(folder);
        QCOMPARE(open_recordset(*c, table::law)->record_count(), 5);
    }

    // Builds a file directly through the sqlite API with a page size set explicitly to 1024;
    // Connection::open must still read its row with the right password and refuse a wrong one.
    void a_file_with_the_librarys_default_page_size_still_opens() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.dat");
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const QByteArray key = test_password.toUtf8();
        // The key is set right after opening and before the first statement runs, so the table and
        // its row are written under the test password.
        QCOMPARE(sqlite3_key(db, key.constData(), int(key.size())), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "pragma cipher_page_size = 1024; create table t (x); insert into t values (7);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        auto c = Connection::open(path, test_password);
        Statement read = c->prepare("select x from t");
        QVERIFY(read.step());
        QCOMPARE(read.column(0).toInt(), 7);
        QVERIFY_THROWS_EXCEPTION(DataError, Connection::open(path, "wrong"));
    }

    // A plain sqlite open would create a new file at the path; Connection::open must throw and
    // leave no file behind.
    void opening_a_missing_file_creates_nothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath("kesp2010.dat");
        QVERIFY_THROWS_EXCEPTION(DataError, Connection::open(path, test_password));
        QVERIFY(!QFile::exists(path));
    }

    void subject_tables_open_sorted_by_number_on_the_first_record() {
        auto bank = testing_support::sample_bank(0);
        // Pushed out of order, so insertion order differs from number order and only a sort by
        // number gives 1..5.
        for (int n : {3, 1, 5, 2, 4}) {
            bank[0].questions.push_back(testing_support::sample_question(n));
        }
        ProgramFolder folder(bank);
        auto c = open(folder);
        auto rs = open_recordset(*c, bank[0].table_name);
        QCOMPARE(rs->record_count(), 5);
        QVERIFY(!rs->bof() && !rs->eof());
        QCOMPARE(rs->value(field::number).toInt(), 1);
        QCOMPARE(column(*rs, field::number), (QList<QVariant>{1, 2, 3, 4, 5}));
    }

    // With three rows, move_last lands on number 3 and one more move_next reaches eof; from there,
    // moving further or reading a value throws. The start mirrors this with bof, and move_next
    // from bof lands on the first record.
    void navigation_reaches_both_ends() {
        ProgramFolder folder(testing_support::sample_bank(3));
        auto c = open(folder);
        auto rs = open_recordset(*c, table::law);
        rs->move_last();
        QCOMPARE(rs->value(field::number).toInt(), 3);
        rs->move_next();
        QVERIFY(rs->eof());
        QVERIFY_THROWS_EXCEPTION(DataError, rs->move_next());
        QVERIFY_THROWS_EXCEPTION(DataError, rs->value(field::number));
        rs->move_first();
        rs->move_previous();
        QVERIFY(rs->bof());
        QVERIFY_THROWS_EXCEPTION(DataError, rs->move_previous());
        rs->move_next();
        QCOMPARE(rs->value(field::number).toInt(), 1);
    }

    // An empty table reports bof and eof together; move_first does not throw and leaves eof set.
    void an_empty_table_is_at_bof_and_eof() {
        ProgramFolder folder(testing_support::sample_bank(0));
        auto c = open(folder);
        auto rs = open_recordset(*c, table::meteorology);
        QCOMPARE(rs->record_count(), 0);
        QVERIFY(rs->bof());
        QVERIFY(rs->eof());
        rs->move_first();
        QVERIFY(rs->eof());
    }

    // Mixed numbers and text must come out exactly as the database itself orders them.
    void sort_follows_the_database_order_of_stored_values() {
        auto bank = testing_support::sample_bank(0);
        // The duplicate "3" makes a tie, so the recordset must break ties the way the database
        // does, by rowid.
        const QStringList examples{"12", "3", "abc", "2.5", "", "ABC", "-1", "１０", "100", "3"};
        for (int i = 0; i < examples.size(); ++i) {
            auto q = testing_support::sample_question(i + 1);
            q.example_number = examples[i];
            bank[0].questions.push_back(q);
        }
        ProgramFolder folder(bank);
        auto c = open(folder);
        auto rs = open_recordset(*c, bank[0].table_name);
        rs->sort(field::example_number);
        // The expected order comes from the database itself, ordered by the same field with rowid
        // as the tie-breaker, so the recordset's own comparison must match how SQLite orders
        // integers, reals and text against each other.
        Statement expected = c->prepare("select " + quoted(field::number) + " from " +
                                        quoted(bank[0].table_name) + " order by " +
                                        quoted(field::example_number) + ", rowid");
        QList<QVariant> by_database;
        while (expected.step()) {
            by_database << expected.column(0);
        }
        QCOMPARE(column(*rs, field::number), by_database);
        rs->move_first();
        // Compared with a qint64, so the text "-1" must come back as an integer rather than a
        // string.
        QCOMPARE(rs->value(field::example_number), QVariant(qint64(-1)));  // numbers before text
        rs->move_last();
        QCOMPARE(rs->text(field::example_number), QString("１０"));  // full-width digits are text
    }

    // find searches forward from the current record, the current one included, and text "4"
    // matches a stored integer 4. A failed search leaves the cursor at eof.
    void find_by_number_accepts_the_number_as_text() {
        ProgramFolder folder;
        auto c = open(folder);
        auto rs = open_recordset(*c, table::navigation);
        rs->move_first();
        QVERIFY(rs->find(field::number, "4"));
        QCOMPARE(rs->value(field::number).toInt(), 4);
        QVERIFY(rs->find(field::number, 4));  // forward search includes the current record
        // Positions are zero-based: number 4 is the fourth record, at position 3.
        QCOMPARE(rs->position(), 3);
        QVERIFY(!rs->find(field::number, "2"));  // behind the cursor: not found
        QVERIFY(rs->eof());
        rs->move_first();
        QVERIFY(!rs->find(field::number, "9"));
        QVERIFY(rs->eof());
    }

    void fields_read_by_name_with_their_kinds() {
        auto bank = testing_support::sample_bank(1);
        bank[0].questions[0].fixed_pitch = true;
        // The explicit length of 9 keeps the bytes after the embedded zero; the size check at the
        // end shows the blob was not cut short at that zero.
        bank[0].questions[0].figure = QByteArray("\xff\xd8\xff\x00 bytes", 9);
        ProgramFolder folder(bank);
        auto c = open(folder);
        auto rs = open_recordset(*c, bank[0].table_name);
        QCOMPARE(rs->text(field::question), QString("問題 1"));
        QCOMPARE(rs->text(field::choice(3)), QString("選択肢 1-3"));
        QVERIFY(rs->flag(field::fixed_pitch));
        QVERIFY(!rs->flag(field::check));
        QCOMPARE(rs->value(field::figure).toByteArray().size(), 9);
        QCOMPARE(rs->value(field::example_number).typeId(), QMetaType::LongLong);
        // An unknown field name throws DataError rather than returning an empty QVariant.
        QVERIFY_THROWS_EXCEPTION(DataError, rs->value("存在しない"));
    }

    void update_goes_to_the_file_at_once() {
        ProgramFolder folder;
        auto c = open(folder);
        auto rs = open_recordset(*c, table::law);
        rs->find(field::number, 2);
        rs->set_value(field::check, true);
        rs->set_value(field::correct, "3");  // the editor writes the digit as text
        rs->update();
        // The digit given as text reads back as LongLong after update.
        QCOMPARE(rs->value(field::correct).typeId(), QMetaType::LongLong);

        auto other = open(folder);  // a second reader sees the change without any commit step
        auto fresh = open_recordset(*other, table::law);
        fresh->find(field::number, 2);
        QVERIFY(fresh->flag(field::check));
        QCOMPARE(fresh->value(field::correct).toInt(), 3);
        // Record 1 still has no check, so the update reached only the found row.
        fresh->move_first();
        QVERIFY(!fresh->flag(field::check));
    }

    // add_new, set_value and update append a row that record_count counts at once, and the cursor
    // stays on the new row. delete_current then leaves the cursor on the next record: 4 after
    // deleting 3. A second connection sees five rows.
    void add_new_and_delete_reach_the_file() {
        ProgramFolder folder;
        auto c = open(folder);
        auto rs = open_recordset(*c, table::engineering);
        rs->add_new();
        rs->set_value(field::number, "6");
        rs->set_value(field::question, "新しい問題");
        rs->update();
        QCOMPARE(rs->record_count(), 6);
        QCOMPARE(rs->value(field::number).toInt(), 6);
        rs->move_first();
        rs->find(field::number, 3);
        rs->delete_current();
        QCOMPARE(rs->value(field::number).toInt(), 4);

        auto reader = open(folder);  // kept open: the cursor reads a question's text from it
        auto fresh = open_recordset(*reader, table::engineering);
        QCOMPARE(fresh->record_count(), 5);
        QVERIFY(!fresh->find(field::number, 3));
        fresh->move_first();
        QVERIFY(fresh->find(field::question, "新しい問題"));
    }

    // Names with SQL appended, the SQLite system table and an empty name must all throw. The law
    // table still has its five rows afterwards, so the appended drop statement never ran.
    void only_the_programs_tables_can_be_opened() {
        ProgramFolder folder;
        auto c = open(folder);
        for (const QString& name : {QString("設定; drop table 航空法規"), QString("sqlite_master"),
                                    QString("航空法規 where 1=1"), QString()}) {
            QVERIFY_THROWS_EXCEPTION(DataError, open_recordset(*c, name));
        }
        QCOMPARE(open_recordset(*c, table::law)->record_count(), 5);
    }

    void checked_only_holds_the_wrong_answers() {
        ProgramFolder folder;
        auto c = open(folder);
        auto rs = open_recordset(*c, table::communications);
        for (int n : {4, 2}) {
            // Rewound before each find, because find only searches forward and number 2 lies
            // behind number 4.
            rs->move_first();
            rs->find(field::number, n);
            rs->set_value(field::check, true);
            rs->update();
        }
        auto wrong = open_recordset(*c, table::communications, RowFilter::checked_only);
        // Marked 4 first, then 2, yet the checked_only recordset returns them in number order.
        QCOMPARE(column(*wrong, field::number), (QList<QVariant>{2, 4}));
    }

    void moving_away_saves_pending_assignments() {
        ProgramFolder folder;
        auto c = open(folder);
        auto rs = open_recordset(*c, table::law);
        // No update is called; moving the cursor is what must store the assignment.
        rs->set_value(field::skip, true);
        rs->move_next();
        auto fresh = open_recordset(*open(folder), table::law);
        QVERIFY(fresh->flag(field::skip));
    }
};

// Runs the slots without creating a widget application.
QTEST_GUILESS_MAIN(TestRecordset)
#include "test_recordset.moc"
