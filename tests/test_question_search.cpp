// Finding a question by a phrase: what folding ignores, where a hit is shown, and input that
// must find nothing rather than fail.
#include <QtTest>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/data/statement.h"
#include "core/search/question_search.h"
#include "support/program_folder.h"

using namespace data;
using namespace testing_support;

namespace {

// The sample bank ("問題 n", "選択肢 n-k" in every subject) with a few texts that carry what a
// search has to see through.
std::vector<BankSubject> search_bank() {
    auto bank = sample_bank(5);
    // Hands back a reference so the edits below change the bank itself; the named table has to be
    // in the bank, because the iterator from find_if is dereferenced without a check.
    auto subject = [&](const QString& table_name) -> BankSubject& {
        return *std::find_if(bank.begin(), bank.end(), [&](const BankSubject& s) { return s.table_name == table_name; });
    };
    BankQuestion& law = subject(table::law).questions[0];  // 航空法規 101
    // One text that holds full-width letters and digits, bracketed mark-up, a line break and a
    // blank marker in parentheses, so most data rows below hit this question.
    law.text = "ＡＢＣ１２３の[下線部]を含む文。\n次の(ア)に入る語句はどれか。";
    // choices[0] is searched as part 1 and choices[1] as part 2, as the katakana rows below
    // expect, while the question text is part 0.
    law.choices[0] = "ｶﾀｶﾅの選択肢";
    law.choices[1] = "ｶﾞｲﾄﾞの選択肢";
    BankQuestion& nav = subject(table::navigation).questions[1];  // 空中航法 102
    // Mixed case, blanks and digits, for the rows that ignore case and blanks.
    nav.text = "Flight Level 350 で巡航する。";
    return bank;
}

// Gives a hit as "table/part", for example the law table's text as law + "/0", in the same form as
// the expected lists in the data rows.
QString where(const search::Hit& hit) {
    return data::subject_tables_on_form()[size_t(hit.subject)] + "/" + QString::number(hit.part);
}

}  // namespace

// init gives each test a fresh program folder built from search_bank and an opened question
// database, and cleanup deletes both, so an update made in one test never reaches another.
class TestQuestionSearch : public QObject {
    Q_OBJECT

    ProgramFolder* folder = nullptr;
    app::AppContext* context = nullptr;

    // Valid only between init and cleanup.
    Connection& db() { return *context->db_connection; }

    // Reads the example number of the hit's row from its subject's table by question id; an empty
    // string when no row matches.
    QString example_number_of(const search::Hit& hit) {
        Statement s = db().prepare("select " + quoted(field::example_number) + " from " +
                                   quoted(subject_tables_on_form()[size_t(hit.subject)]) + " where " +
                                   quoted(field::question_id) + " = ?");
        s.bind(1, hit.question_id);
        return s.step() ? s.column(0).toString() : QString();
    }

    // Fetches the stored text of the hit's part and cuts a snippet around it, then returns the
    // hit's run in the snippet's own text, so what is checked is what a reader sees, such as a
    // line break shown as a blank.
    QString highlighted(const search::Hit& hit) {
        const QString source =
            search::stored_part(db(), subject_tables_on_form()[size_t(hit.subject)], hit.question_id, hit.part);
        const search::Snippet shown = search::snippet_of(source, hit.start, hit.length);
        return shown.text.mid(shown.hit_start, shown.hit_length);
    }

private slots:
    void init() {
        folder = new ProgramFolder(search_bank());
        context = new app::AppContext(folder->path());
        // Every test needs a database that opens; a failure stops the test here.
        QCOMPARE(app::open_question_database(*context), app::OpenOutcome::opened);
    }
    void cleanup() {
        // The context goes before the folder it was opened on.
        delete context;
        delete folder;
    }

    void a_query_finds_what_a_reader_sees_as_the_same_text_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");  // subject/part of each hit, in order
        QTest::addColumn<QString>("example_number");  // of the first hit
        QTest::addColumn<QString>("shown");  // the highlighted run of the first hit's snippet
        // Prefix for hits in the law subject; with "0", "1" or "2" it names the text or one of the
        // first two choices.
        const QString law = table::law + "/";
        QTest::newRow("full-width letters and digits by half-width") << "abc123" << QStringList{law + "0"} << "101"
                                                                     << "ＡＢＣ１２３";
        QTest::newRow("upper and lower case") << "ａｂｃ" << QStringList{law + "0"} << "101" << "ＡＢＣ";
        QTest::newRow("lower case query, capitals in the text")
            << "flight level" << QStringList{table::navigation + "/0"} << "102" << "Flight Level";
        QTest::newRow("half-width katakana by full-width (a hit in a choice)")
            << "カタカナ" << QStringList{law + "1"} << "101" << "ｶﾀｶﾅ";
        QTest::newRow("half-width voiced marks") << "ガイド" << QStringList{law + "2"} << "101" << "ｶﾞｲﾄﾞ";
        QTest::newRow("blanks in the text") << "flightlevel350" << QStringList{table::navigation + "/0"} << "102"
                                            << "Flight Level 350";
        QTest::newRow("full-width blanks in the query") << "Ｆｌｉｇｈｔ　ＬＥＶＥＬ　３５０" << QStringList{table::navigation + "/0"}
                                                        << "102" << "Flight Level 350";
        // The query has no break, yet the shown run holds a blank where the stored text has "\n".
        QTest::newRow("across a line break") << "文。次の" << QStringList{law + "0"} << "101" << "文。 次の";
        QTest::newRow("across the mark-up's brackets") << "の下線部を" << QStringList{law + "0"} << "101"
                                                       << "の下線部を";
        QTest::newRow("from inside the mark-up to past it") << "線部を含" << QStringList{law + "0"} << "101"
                                                            << "線部を含";
        // The brackets in the query are dropped, and the shown run has none because the snippet
        // shows the mark-up without them.
        QTest::newRow("brackets in the query") << "[下線部]" << QStringList{law + "0"} << "101" << "下線部";
        QTest::newRow("a blank marker as written") << "(ア)に入る" << QStringList{law + "0"} << "101"
                                                   << "(ア)に入る";
        // Full-width parentheses fold to ASCII ones, and the shown run is the ASCII form stored in
        // the text.
        QTest::newRow("full-width parentheses are the same parentheses")
            << "（ア）" << QStringList{law + "0"} << "101" << "(ア)";
        // Expected hits in the order of subject_tables_on_form: the question text in each subject,
        // and the fifth choice (part 5) in each.
        QStringList all_five;
        QStringList fifth_choices;
        for (const QString& t : subject_tables_on_form()) {
            all_five << t + "/0";
            fifth_choices << t + "/5";
        }
        // One hit per subject, and the first hit is question 103 in the first table on the form.
        QTest::newRow("every subject, one hit per question") << "問題 3" << all_five << "103" << "問題 3";
        // The query has no blank, yet it matches "選択肢 4-5" because blanks are ignored.
        QTest::newRow("a choice in every subject") << "選択肢4-5" << fifth_choices << "104" << "選択肢 4-5";
        QTest::newRow("no hit") << "存在しない語句" << QStringList{} << "" << "";
        // Parentheses, unlike square brackets, are kept, so a query without them does not match
        // "(ア)に入る".
        QTest::newRow("the parentheses are not dropped") << "アに入る" << QStringList{} << "" << "";
    }
    void a_query_finds_what_a_reader_sees_as_the_same_text() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QFETCH(QString, example_number);
        QFETCH(QString, shown);
        const auto index = search::QuestionIndex::build(db());
        // The sample bank gives 25 questions to index.
        QCOMPARE(index.question_count(), 25);
        const auto hits = index.find(query);
        QStringList places;
        for (const auto& hit : hits) {
            places << where(hit);
        }
        QCOMPARE(places, found);
        // Rows with no hit carry empty example numbers and shown runs, which are never checked.
        if (!hits.empty()) {
            QCOMPARE(example_number_of(hits.front()), example_number);
            QCOMPARE(highlighted(hits.front()), shown);
        }
    }

    void a_hit_in_the_explanation_counts() {
        const QString law = table::law;
        QVERIFY(search::has_explanation(db(), law));
        // Nothing matches before the update, so the later hit can only come from the new
        // explanation.
        QVERIFY(search::QuestionIndex::build(db()).find("気圧の谷").empty());
        db().exec("update " + quoted(law) + " set " + quoted(search::explanation_field) +
                  " = '前線は[気圧の谷]に沿う。' where " + quoted(field::example_number) + " = '104'");
        QVERIFY(search::has_explanation(db(), law));
        const auto hits = search::QuestionIndex::build(db()).find("気圧ノ谷");
        QCOMPARE(hits.size(), size_t(0));  // ノ is not の: katakana and hiragana stay apart
        const auto found = search::QuestionIndex::build(db()).find("気圧の谷に");
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].part, int(search::explanation));
        QCOMPARE(example_number_of(found[0]), QString("104"));
        // The query runs across the closing bracket, and the shown run has no brackets in it.
        QCOMPARE(highlighted(found[0]), QString("気圧の谷に"));
        // Asked to leave the explanation out, the index does.
        QVERIFY(search::QuestionIndex::build(db(), false).find("気圧の谷に").empty());
    }

    void bad_input_finds_nothing_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << " 　\n\t";
        QTest::newRow("brackets only") << "[]]";
        QTest::newRow("a thousand characters") << QString(1000, QChar(u'問'));
        // Each piece is a phrase the bank holds, yet the whole run matches no single text.
        QTest::newRow("a thousand characters the bank holds, one by one") << QString("問題 1").repeated(200);
        QTest::newRow("a character outside the basic plane") << QString::fromUcs4(U"𠀋");
        QTest::newRow("control characters") << QString(QChar(0)) + QChar(1);
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800));
        QTest::newRow("emoji") << QString::fromUcs4(U"✈️🛫");
    }
    void bad_input_finds_nothing() {
        QFETCH(QString, query);
        const auto index = search::QuestionIndex::build(db());
        // Every row must return an empty result without a crash.
        QVERIFY(index.find(query).empty());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestQuestionSearch)
#include "test_question_search.moc"
