// The text bank and the database built from it.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/database_builder.h"
#include "core/data/question_bank.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "make_assets/figure_facts.h"

using namespace data;

namespace {
// A failed open records a test failure and returns from this helper only, so the caller goes on
// and the parse then meets whatever the file already holds.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The first question uses a comment line, a lone ">" for a blank line of text, four choices, a
// figure, an explanation and a source. The second uses CRLF line ends, five choices and no
// explanation, so both line ends and both choice counts are read by one parse.
const QByteArray good_file =
    "; comment\n"
    "科目: 航空気象\n"
    "\n"
    "## 1\n"
    "例題番号: 1203\n"
    "問題:\n"
    "> 一行目の(ア)\n"
    ">\n"
    "> 三行目の[下線]\n"
    "1: いち\n"
    "2: に\n"
    "3: さん\n"
    "4: よん\n"
    "正解: 4\n"
    "等幅フォント: はい\n"
    "図: fig.bmp\n"
    "解説:\n"
    "> (ア)は理由。\n"
    "> [根拠]を見よ。\n"
    "根拠: 航空法施行規則第176条\n"
    "\n"
    "## 2\r\n"
    "例題番号: A-7\r\n"
    "問題:\r\n"
    "> 二問目\r\n"
    "1: a\r\n2: b\r\n3: c\r\n4: d\r\n5: e\r\n"
    "正解: 5\r\n";
}  // namespace

// dir_ lives as long as the test object, so every test writes the same subject.txt and
// figures/fig.bmp over what the previous test left there.
class TestQuestionBank : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The figure is written in a "figures" folder beside the subject file, matching the folder
    // passed to parse_bank_subject, so the "図: fig.bmp" line resolves and its bytes can be
    // compared.
    QString bank_file(const QByteArray& text) {
        QDir().mkpath(dir_.filePath("figures"));
        write(dir_.filePath("figures/fig.bmp"), "BM fake picture bytes");
        const QString path = dir_.filePath("subject.txt");
        write(path, text);
        return path;
    }

private slots:
    // With four choices the fifth stays an empty string; the lone ">" line becomes the empty
    // middle line, giving "\n\n" between the first and third lines.
    void reads_a_subject_file() {
        const BankSubject s = parse_bank_subject(bank_file(good_file), dir_.filePath("figures"));
        QCOMPARE(s.table_name, QString("航空気象"));
        QCOMPARE(int(s.questions.size()), 2);
        const BankQuestion& q = s.questions[0];
        QCOMPARE(q.text, QString("一行目の(ア)\n\n三行目の[下線]"));
        QCOMPARE(q.example_number, QString("1203"));
        QCOMPARE(q.choices[4], QString());
        QCOMPARE(q.correct, 4);
        QVERIFY(q.fixed_pitch);
        QCOMPARE(q.figure, QByteArray("BM fake picture bytes"));
        QCOMPARE(s.questions[1].text, QString("二問目"));  // CRLF files read the same
        QCOMPARE(s.questions[1].choices[4], QString("e"));
        QCOMPARE(s.questions[1].example_number, QString("A-7"));
        QCOMPARE(q.explanation, QString("(ア)は理由。\n[根拠]を見よ。"));
        QCOMPARE(q.source, QString("航空法施行規則第176条"));
        QCOMPARE(s.questions[1].explanation, QString());
    }

    void refuses_a_bad_file_with_its_line_and_reason_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n";
        QTest::newRow("no subject line") << QByteArray("## 1\n") << 1 << "科目";
        QTest::newRow("unknown subject") << QByteArray("科目: 料理\n") << 1 << "知らない科目";
        QTest::newRow("number gap") << head + "正解: 1\n## 3\n" << 11 << "番号は 2";
        QTest::newRow("correct out of range") << head + "正解: 5\n" << 10 << "正解は 1 から 4";
        QTest::newRow("correct not a digit") << head + "正解: x\n" << 10 << "正解は数字";
        QTest::newRow("missing correct") << head << 2 << "正解 がありません";
        QTest::newRow("unknown key") << head + "正解: 1\n難易度: 高\n" << 11 << "知らない項目";
        QTest::newRow("duplicate key") << head + "正解: 1\n1: again\n" << 11 << "二度";
        QTest::newRow("missing figure") << head + "正解: 1\n図: none.jpg\n" << 11 << "読めません";
        QTest::newRow("figure outside the folder") << head + "正解: 1\n図: ../x.jpg\n" << 11 << "ファイル名";
        QTest::newRow("empty choice") << QByteArray("科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2:\n3: c\n4: d\n正解: 1\n")
                                      << 2 << "選択肢 2";
        QTest::newRow("choice too long") << head + "5: " + QByteArray(256, 'x') + "\n" << 10 << "255";
        QTest::newRow("not key value") << head + "正解 1\n" << 10 << "項目: 値";
    }
    // QFAIL is reached only if the parse returns. The reason is matched as a substring, so the
    // message may carry more detail, and the file name must end in the file that was parsed.
    void refuses_a_bad_file_with_its_line_and_reason() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, reason);
        try {
            parse_bank_subject(bank_file(text), dir_.filePath("figures"));
            QFAIL("the bad file was accepted");
        } catch (const BankError& e) {
            QCOMPARE(e.line, line);
            QVERIFY2(e.reason.contains(reason), qPrintable(e.reason));
            QVERIFY(e.file.endsWith("subject.txt"));
        }
    }

    // The first build names the settings table as a subject, the second gives the settings an
    // unknown key. Both must throw DataError, and afterwards the folder must hold no file at all,
    // hidden ones included.
    void a_failed_build_leaves_no_database_behind() {
        QTemporaryDir dir;
        const QString target = dir.filePath("kesp2010.dat");
        BankSubject bogus;
        bogus.table_name = "設定";  // not a subject table
        QVERIFY_THROWS_EXCEPTION(DataError, build_question_database(target, "pw", {bogus}));
        auto settings = default_settings();
        settings["ない項目"] = 1;
        QVERIFY_THROWS_EXCEPTION(DataError, build_question_database(target, "pw", {}, settings));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void the_bundled_bank_builds() {
        std::vector<BankSubject> bank;
        try {
            // A BankError is turned into a failure that shows its message, rather than an
            // exception escaping the test.
            bank = read_bank(SORANOTE_BANK_DIR);
        } catch (const BankError& e) {
            QFAIL(e.what());
        }
        // Five subjects, each with at least 20 questions and one table row per question.
        QCOMPARE(int(bank.size()), 5);
        QTemporaryDir dir;
        const QString target = dir.filePath("kesp2010.dat");
        build_question_database(target, "pw", bank);
        auto c = Connection::open(target, "pw");
        for (const BankSubject& s : bank) {
            QVERIFY(s.questions.size() >= 20);
            auto rs = open_recordset(*c, s.table_name);
            QCOMPARE(rs->record_count(), int(s.questions.size()));
        }
        // The settings table holds exactly one row, with the defaults: data version 2010, font
        // size 12, both flags set and a launch count of 0.
        auto settings = open_recordset(*c, table::settings);
        QCOMPARE(settings->record_count(), 1);
        QCOMPARE(settings->value(field::data_version).toInt(), 2010);
        QCOMPARE(settings->value(field::font_size).toInt(), 12);
        QVERIFY(settings->flag(field::error_character));
        QVERIFY(settings->flag(field::question_order));
        QCOMPARE(settings->value(field::launch_count).toInt(), 0);
    }

    // A line break in a question's text is kept as it is shown: one that falls inside a
    // sentence or an underlined passage cuts it in two on the screen and on paper.
    void the_bundled_texts_break_only_between_sentences() {
        const std::vector<BankSubject> bank = read_bank(SORANOTE_BANK_DIR);
        for (const BankSubject& s : bank) {
            for (const BankQuestion& q : s.questions) {
                const QString where = s.table_name + " " + q.example_number;
                const QStringList lines = q.text.split('\n');
                for (int i = 0; i < lines.size(); ++i) {
                    const QString& line = lines[i];
                    // Underline brackets must balance within each line, so an underlined passage
                    // never runs across a line break.
                    QVERIFY2(line.count('[') == line.count(']'), qPrintable(where + ": " + line));
                    // Japanese sentences end in 。 or ？; a line that stops on a word or a comma
                    // goes on in the next one. (Lines of a coded report such as a TAF end as they
                    // please.)
                    if (i + 1 < lines.size() && !line.isEmpty()) {
                        const QChar last = line.back();
                        // 。 and ？ are in none of these scripts, and neither are Latin letters or
                        // digits, so a line ending in them passes; a line ending in kanji, kana or
                        // 、 fails.
                        const bool mid_sentence = last == QChar(u'、') || last.script() == QChar::Script_Han ||
                                                  last.script() == QChar::Script_Hiragana ||
                                                  last.script() == QChar::Script_Katakana;
                        QVERIFY2(!mid_sentence, qPrintable(where + ": " + line));
                    }
                }
            }
        }
    }

    // The questions about a figure state what the figure shows, in the figure's own words.
    void the_bundled_figures_agree_with_their_questions() {
        const std::vector<BankSubject> bank = read_bank(SORANOTE_BANK_DIR);
        // Returns the first question, over all subjects, whose figure file has this name, or null;
        // the pointer stays valid because bank outlives every use.
        auto with_figure = [&](const QString& file) -> const BankQuestion* {
            for (const BankSubject& s : bank) {
                for (const BankQuestion& q : s.questions) {
                    if (q.figure_file == file) {
                        return &q;
                    }
                }
            }
            return nullptr;
        };
        const BankQuestion* lift = with_figure("lift_curve.jpg");
        QVERIFY(lift);
        // Every choice but the answer is a true reading of the curve.
        const QString slope = "約 " + QString::number(art::facts::lift_slope_per_degree, 'f', 3);
        int slope_choices = 0;
        // Choice k is at index k - 1. A choice about the slope must quote the figure's value
        // exactly when it is not the correct answer, so if the answer is the slope choice, that
        // choice is the false one.
        for (int k = 1; k <= 5; ++k) {
            const QString& choice = lift->choices[k - 1];
            if (choice.contains("揚力傾斜")) {
                ++slope_choices;
                QVERIFY2(choice.contains(slope) == (k != lift->correct), qPrintable(choice));
            }
        }
        QCOMPARE(slope_choices, 1);
        const BankQuestion* wind = with_figure("wind_triangle.jpg");
        QVERIFY(wind);
        // course_word is held as UTF-8 bytes, so it is decoded before being looked for in the
        // question text.
        QVERIFY2(wind->text.contains(QString::fromUtf8(art::facts::course_word) + "(TC)"), qPrintable(wind->text));
    }
};

// Only files and the database are used, so no GUI application is created.
QTEST_GUILESS_MAIN(TestQuestionBank)
#include "test_question_bank.moc"
