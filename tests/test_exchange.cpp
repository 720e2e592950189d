// Carrying questions out of and into a database: bank folders and CSV files, through the bank
// tool's export and import commands and the functions behind them.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QtTest>
#include <set>
#include <sys/stat.h>

#include "core/app/single_instance.h"
#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/figure_file.h"
#include "core/data/picture_type.h"
#include "core/data/recordset.h"
#include "core/data/renumber.h"
#include "core/data/schema.h"
#include "core/exchange/csv_table.h"
#include "core/exchange/question_exchange.h"
#include "core/study/bookmarks.h"
#include "support/program_folder.h"

using namespace data;
using namespace testing_support;

namespace {

const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, 'j');
const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(200, 'p');
const QByteArray bmp = "BM" + QByteArray(150, 'b');

// A bank whose questions hold what a careless writer would lose: line breaks (also at the end),
// both kinds of mark-up, choices with spaces at their ends or a line break, empty fifth choices,
// the fixed-pitch flag, example numbers that are text, a real number and repeated, and figures of
// three picture types; explanations with both kinds of mark-up, empty lines and a cell a
// spreadsheet would run, and sources that fit on their key line or do not.
std::vector<BankSubject> awkward_bank() {
    auto bank = sample_bank(4);
    BankSubject& law = bank.back();
    BankQuestion& a = law.questions[0];
    a.text = "一行目の(ア)と(イ)\n\n三行目\n";
    a.choices[4].clear();
    a.correct = 4;
    a.fixed_pitch = true;
    a.figure = jpeg;
    BankQuestion& b = law.questions[1];
    b.text = "[下線部]の意味は\n  字下げした行";
    b.choices[0] = "  12.5  ";
    b.choices[1] = "二行の\n選択肢";
    b.example_number = "A-7";
    b.figure = png;
    BankQuestion& c = law.questions[2];
    c.example_number = "2.5";
    c.text = "カンマ, と \"引用符\" を含む";
    c.figure = bmp;
    law.questions[3].example_number = "A-7";
    a.explanation = "(ア)は高度、(イ)は速度である。\n\n最後の行";
    a.source = "航空法施行規則第176条";
    b.explanation = "[下線部]は「その他」の意味。";
    b.source = "  字下げした根拠";
    c.explanation = "=1+2, \"引用\" を含む";
    return bank;
}

QByteArray file_hash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : "";
}

// Every file below a folder, by relative path, with its bytes.
std::map<QString, QByteArray> folder_contents(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            files[QDir(folder).relativeFilePath(path)] = f.readAll();
        }
    }
    return files;
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun run_tool(const QStringList& args) {
    QProcess p;
    p.start(SORANOTE_BANK_TOOL, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

ToolRun tool(const ProgramFolder& folder, const QString& command, const QString& dir,
             const QStringList& options = {}) {
    return run_tool(QStringList{command, "--ini", folder.file("soranote.ini"), "--db", folder.database()} + options +
                    QStringList{dir});
}

// A subject's questions by identity: 問題ID -> 問題, チェック.
std::map<qint64, QPair<QString, bool>> questions_by_identity(const ProgramFolder& folder,
                                                             const QString& table) {
    auto c = Connection::open(folder.database(), test_password);
    auto rs = open_recordset(*c, table);
    std::map<qint64, QPair<QString, bool>> questions;
    for (rs->move_first(); !rs->eof(); rs->move_next()) {
        questions[rs->value(field::question_id).toLongLong()] = {rs->text(field::question),
                                                                 rs->flag(field::check)};
    }
    return questions;
}

// Study record rows of a subject that belong to one of its present questions.
int record_rows_of_present_questions(const ProgramFolder& folder, const QString& table) {
    auto c = Connection::open(folder.database(), test_password);
    Statement count =
        c->prepare("select count(*) from " + quoted(table::study_record) + " where " +
                   quoted(field::subject) + " = ? and " + quoted(field::question_id) + " in (select " +
                   quoted(field::question_id) + " from " + quoted(table) + ")");
    count.bind(1, table);
    return count.step() ? count.column(0).toInt() : -1;
}

// One subject's rows as the practice window sees them, in 番号 order: 番号, 例題番号 and the rest.
QStringList rows_of(const ProgramFolder& folder, const QString& table) {
    auto c = Connection::open(folder.database(), test_password);
    auto rs = open_recordset(*c, table);
    QStringList rows;
    for (rs->move_first(); !rs->eof(); rs->move_next()) {
        QStringList f;
        for (const QString& name : subject_fields() + explanation_fields()) {
            f << rs->value(name).toString();
        }
        while (f.endsWith(QString())) {
            f.removeLast();  // a question without explanation reads as it did before them
        }
        rows << f.join("|");
    }
    return rows;
}

const QByteArray csv_header = "例題番号,問題,1,2,3,4,5,正解,等幅フォント,図\r\n";

}  // namespace

class TestExchange : public QObject {
    Q_OBJECT

private slots:
    void round_trip_is_identical_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("bank folder") << "bank";
        QTest::newRow("csv") << "csv";
    }
    void round_trip_is_identical() {
        QFETCH(QString, format);
        ProgramFolder folder(awkward_bank());
        QTemporaryDir out;
        const QString first = out.filePath("first");
        const QString second = out.filePath("second");
        ToolRun r = tool(folder, "export", first, {"--format", format});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = tool(folder, "import", first, {"--format", format, "--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = tool(folder, "export", second, {"--format", format});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const auto a = folder_contents(first);
        const auto b = folder_contents(second);
        QCOMPARE(a.size(), size_t(5 + 3));  // five subject files, three figures
        QVERIFY(a == b);
        // Figures carry the type their bytes hold.
        // Numbers run in the order of 例題番号: 2.5, 101, then the texts.
        QCOMPARE(a.count("figures/aviation_law_00001.bmp"), size_t(1));
        QCOMPARE(a.at("figures/aviation_law_00002.jpg"), jpeg);
        QCOMPARE(a.at("figures/aviation_law_00003.png"), png);

        // And the database holds what the bank held, field by field.
        const auto bank = awkward_bank();
        const BankSubject& law = bank.back();
        auto c = Connection::open(folder.database(), test_password);
        auto rs = open_recordset(*c, table::law);
        QCOMPARE(rs->record_count(), 4);
        QVERIFY(rs->find(field::question, law.questions[0].text));
        QVERIFY(rs->flag(field::fixed_pitch));
        QCOMPARE(rs->text(field::choice(5)), QString());
        QCOMPARE(rs->value(field::figure).toByteArray(), jpeg);
        rs->move_first();
        QVERIFY(rs->find(field::question, law.questions[1].text));
        QCOMPARE(rs->text(field::choice(1)), QString("  12.5  "));
        QCOMPARE(rs->text(field::choice(2)), QString("二行の\n選択肢"));
        QCOMPARE(rs->value(field::figure).toByteArray(), png);
        // Explanations and sources come back as written; none stays none.
        for (const BankQuestion& q : law.questions) {
            rs->move_first();
            QVERIFY(rs->find(field::question, q.text));
            QCOMPARE(rs->text(field::explanation), q.explanation);
            QCOMPARE(rs->text(field::source), q.source);
            QCOMPARE(rs->value(field::explanation).isNull(), q.explanation.isEmpty());
        }
        const QString law_file = format == "csv" ? "航空法規.csv" : "aviation_law.txt";
        QVERIFY(a.at(law_file).contains(format == "csv" ? "'=1+2" : "根拠: 航空法施行規則第176条"));
        if (format == "bank") {
            QVERIFY(a.at(law_file).contains("解説:\n> (ア)は高度、(イ)は速度である。\n>\n> 最後の行\n"));
            QVERIFY(a.at(law_file).contains("根拠:\n>   字下げした根拠\n"));
        }
    }

    // A spreadsheet's own file (no byte order mark, LF records, a quoted cell over two lines,
    // columns in its own order, an empty fifth column left out) comes back in the program's CSV.
    void csv_in_and_out() {
        ProgramFolder folder;
        QTemporaryDir dir;
        write(dir.filePath("in/航空気象.csv"),
              "正解,例題番号,問題,1,2,3,4,図\n"
              "2,301,\"前線の(ア)は\n何か\",寒冷,温暖,\"停滞, 閉塞\",\"\"\"引用\"\"\",pics/front.png\n"
              "１,302,[下線]の語,a,b,c,d,\n");
        write(dir.filePath("in/pics/front.png"), png);
        ToolRun r = tool(folder, "import", dir.filePath("in"), {"--format", "csv", "--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = tool(folder, "export", dir.filePath("out"), {"--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const auto files = folder_contents(dir.filePath("out"));
        // The subject's five questions had the identities 1 to 5; the two new ones take new ones.
        QCOMPARE(QString::fromUtf8(files.at("航空気象.csv")),
                 QString::fromUtf8("\xEF\xBB\xBF問題ID," + csv_header.chopped(2) + ",解説,根拠\r\n" +
                                   "6,301,\"前線の(ア)は\n何か\",寒冷,温暖,\"停滞, 閉塞\",\"\"\"引用\"\"\",,2,いいえ,"
                                   "figures/meteorology_00001.png,,\r\n"
                                   "7,302,[下線]の語,a,b,c,d,,1,いいえ,,,\r\n"));
        QCOMPARE(files.at("figures/meteorology_00001.png"), png);
        // The program's own CSV read back and written again is the same to the byte.
        r = tool(folder, "import", dir.filePath("out"), {"--format", "csv", "--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = tool(folder, "export", dir.filePath("again"), {"--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(folder_contents(dir.filePath("again")) == files);
    }

    void shift_jis_csv_is_read() {
        ProgramFolder folder;
        QTemporaryDir dir;
        const QString text = QString::fromUtf8(csv_header) +
                             "101,\"気圧が①～③のとき\n表示は\\\",高い,低い,同じ,ない,,3,はい,\r\n";
        QStringEncoder cp932("CP932");
        QVERIFY(cp932.isValid());
        const QByteArray bytes = cp932.encode(text);
        QVERIFY(!cp932.hasError());
        QVERIFY(bytes.contains("\x87\x40"));  // ① in its Windows code
        write(dir.filePath("in/aviation_law.csv"), bytes);
        const ToolRun r = tool(folder, "import", dir.filePath("in"), {"--format", "csv", "--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(rows_of(folder, table::law),
                 QStringList{"1|101|気圧が①～③のとき\n表示は\\|高い|低い|同じ|ない||3||1|0|0"});
    }

    void append_keeps_marks_and_numbers_by_example_number() {
        ProgramFolder folder(sample_bank(3));  // 例題番号 101, 102, 103
        QVariantList settings_before;
        {
            auto c = Connection::open(folder.database(), test_password);
            c->exec("update " + quoted(table::navigation) + " set " + quoted(field::check) + " = 1, " +
                    quoted(field::skip) + " = 1 where " + quoted(field::example_number) + " = 102");
            auto s = open_recordset(*c, table::settings);
            for (const QString& f : settings_fields()) {
                settings_before << s->value(f);
            }
        }
        QTemporaryDir dir;
        write(dir.filePath("in/navigation.csv"), csv_header + "101.5,間の問題,a,b,c,d,,2,,\r\n99,最初の問題,a,b,c,d,e,5,はい,\r\n");
        const ToolRun r = tool(folder, "import", dir.filePath("in"), {"--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("空中航法: +2 = 5"), qPrintable(r.out));
        const QStringList rows = rows_of(folder, table::navigation);
        QCOMPARE(rows.size(), 5);
        QVERIFY2(rows[0].startsWith("1|99|最初の問題|"), qPrintable(rows[0]));
        QVERIFY(rows[1].startsWith("2|101|問題 1|"));
        QVERIFY(rows[2].startsWith("3|101.5|間の問題|"));
        QVERIFY2(rows[3].startsWith("4|102|問題 2|") && rows[3].endsWith("|1|1"), qPrintable(rows[3]));
        QVERIFY(rows[4].startsWith("5|103|問題 3|"));
        for (int i : {0, 1, 2, 4}) {
            QVERIFY2(rows[i].endsWith("|0|0"), qPrintable(rows[i]));
        }
        auto c = Connection::open(folder.database(), test_password);
        auto s = open_recordset(*c, table::settings);
        QVariantList settings_after;
        for (const QString& f : settings_fields()) {
            settings_after << s->value(f);
        }
        QCOMPARE(settings_after, settings_before);
        QCOMPARE(open_recordset(*c, table::law)->record_count(), 3);  // a subject not in the folder
    }

    // A whole export read back with one question changed, one left out and one new: the known
    // questions are changed in place and keep their study record and marks; nothing is doubled;
    // only replacing removes the one left out, and only after being told the record it loses.
    void import_keeps_question_identity_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("replace");
        QTest::newRow("bank folder, add") << "bank" << false;
        QTest::newRow("bank folder, replace") << "bank" << true;
        QTest::newRow("csv, add") << "csv" << false;
        QTest::newRow("csv, replace") << "csv" << true;
    }
    void import_keeps_question_identity() {
        QFETCH(QString, format);
        QFETCH(bool, replace);
        ProgramFolder folder(sample_bank(3));  // identities 1, 2, 3 in every subject
        {
            auto c = Connection::open(folder.database(), test_password);
            for (int id : {1, 2, 3}) {
                for (int outcome : {0, 1}) {
                    c->exec(QString("insert into %1 (%2, %3, %4) values (%5, '%6', %7)")
                                .arg(quoted(table::study_record), quoted(field::question_id),
                                     quoted(field::subject), quoted(field::outcome))
                                .arg(id)
                                .arg(table::law)
                                .arg(outcome));
                }
            }
            c->exec("update " + quoted(table::law) + " set " + quoted(field::check) + " = 1 where " +
                    quoted(field::question_id) + " = 2");
            // ★ on the question that is edited, on one left as it is and on the one left out.
            for (int id : {1, 2, 3}) {
                study::set_bookmark(*c, table::law, id, true, QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
            }
        }
        QTemporaryDir dir;
        ToolRun r = tool(folder, "export", dir.filePath("out"), {"--format", format});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The trainee's edit: through the files the program writes and reads.
        const exchange::Format f = format == "csv" ? exchange::Format::csv : exchange::Format::bank;
        auto subjects = exchange::read_folder(dir.filePath("out"), f);
        QCOMPARE(subjects.size(), size_t(5));
        BankSubject& law = *std::find_if(subjects.begin(), subjects.end(),
                                         [](const BankSubject& s) { return s.table_name == table::law; });
        QCOMPARE(law.questions[0].identity, qint64(1));
        law.questions[0].text = "直した問題";
        law.questions.erase(law.questions.begin() + 2);  // identity 3
        law.questions.push_back(sample_question(4));
        law.questions.back().text = "新しい問題";
        law.questions.back().number = 3;
        exchange::write_folder(subjects, dir.filePath("in"), f);

        const QStringList mode = replace ? QStringList{"--replace"} : QStringList{};
        const QString plan = QString("航空法規  3 問: 更新 2 問、追加 1 問、削除 %1 問").arg(replace ? 1 : 0);
        if (replace) {
            // Two record rows would go: without a yes, nothing is written.
            const QByteArray before = file_hash(folder.database());
            r = tool(folder, "import", dir.filePath("in"), QStringList{"--format", format} + mode);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.out.contains(plan + " (削除する問題の学習記録 2 件も消えます)"), qPrintable(r.out));
            QVERIFY2(r.err.contains("学習記録 2 件が消えます"), qPrintable(r.err));
            QCOMPARE(file_hash(folder.database()), before);
        }
        r = tool(folder, "import", dir.filePath("in"), QStringList{"--format", format, "--yes"} + mode);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(plan), qPrintable(r.out));
        QVERIFY2(r.out.contains("航空工学  3 問: 更新 3 問、追加 0 問、削除 0 問"), qPrintable(r.out));

        const auto questions = questions_by_identity(folder, table::law);
        QCOMPARE(questions.size(), size_t(replace ? 3 : 4));
        QCOMPARE(questions.at(1), qMakePair(QString("直した問題"), false));
        QCOMPARE(questions.at(2), qMakePair(QString("問題 2"), true));  // its mark kept
        QCOMPARE(questions.count(3), size_t(replace ? 0 : 1));
        QCOMPARE(questions.rbegin()->first, qint64(4));
        QCOMPARE(questions.rbegin()->second.first, QString("新しい問題"));
        QCOMPARE(record_rows_of_present_questions(folder, table::law), replace ? 4 : 6);
        {
            // The marks follow the identities: the edited question keeps its ★, the new one has
            // none, the one left out keeps its own only while it stays.
            auto c = Connection::open(folder.database(), test_password);
            QCOMPARE(study::bookmarked_questions(*c, table::law),
                     replace ? QSet<qint64>({1, 2}) : QSet<qint64>({1, 2, 3}));
        }
        for (const QString& t :
             {table::communications, table::navigation, table::meteorology, table::engineering}) {
            QCOMPARE(rows_of(folder, t).size(), 3);  // read back in place, not doubled
        }
    }

    // An identity-keeping import killed at any moment leaves each question as it was or as the
    // files say, all of them the one way or all the other, with its identity.
    void killed_import_changes_all_or_nothing() {
        ProgramFolder folder(sample_bank(400));
        QTemporaryDir dir;
        ToolRun r = tool(folder, "export", dir.filePath("out"), {"--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        auto subjects = exchange::read_folder(dir.filePath("out"), exchange::Format::csv);
        for (BankSubject& s : subjects) {
            for (BankQuestion& q : s.questions) {
                q.text = "直した" + q.text;
            }
            s.questions.pop_back();  // replacing removes it
        }
        exchange::write_folder(subjects, dir.filePath("in"), exchange::Format::csv);
        const auto before = questions_by_identity(folder, table::engineering);
        auto after = before;
        after.erase(std::prev(after.end()));
        for (auto& [id, q] : after) {
            q.first = "直した" + q.first;
        }
        int killed = 0;
        for (int wait_ms : {0, 20, 40, 80, 120, 160, 240, 320, 480, 640}) {
            QProcess p;
            p.start(SORANOTE_BANK_TOOL,
                    {"import", "--ini", folder.file("soranote.ini"), "--db", folder.database(), "--format",
                     "csv", "--replace", "--yes", dir.filePath("in")});
            QVERIFY(p.waitForStarted());
            if (!p.waitForFinished(wait_ms)) {
                p.kill();
                ++killed;
            }
            p.waitForFinished();
            const auto now = questions_by_identity(folder, table::engineering);
            QVERIFY2(now == before || now == after, qPrintable(QString("after %1 ms").arg(wait_ms)));
            if (now == after) {
                break;
            }
        }
        QVERIFY(killed > 0);
        r = tool(folder, "import", dir.filePath("in"), {"--format", "csv", "--replace", "--yes"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(questions_by_identity(folder, table::engineering) == after);
    }

    // Inputs that used to be read as something else are read as they were written.
    void odd_inputs_read_as_written_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rows");
        const QByteArray bank_question = "## 1\r例題番号: 5\r問題:\r> 一行目\r> 二行目\r1: a\r2: b\r3: c\r4: d\r正解: 2\r";
        QTest::newRow("byte order mark at a line's start, csv")
            << "航空法規.csv" << csv_header + "101,文,a,b,c,d,,1,,\r\n\xEF\xBB\xBF" + "102,文,a,b,c,d,,1,,\r\n"
            << QStringList{"1|101|文|a|b|c|d||1||0|0|0", "2|102|文|a|b|c|d||1||0|0|0"};
        QTest::newRow("byte order mark at a line's start, bank")
            << "law.txt" << "科目: 航空法規\n\xEF\xBB\xBF" + QByteArray(bank_question).replace('\r', '\n')
            << QStringList{"1|5|一行目\n二行目|a|b|c|d||2||0|0|0"};
        QTest::newRow("carriage returns alone, bank")
            << "law.txt" << "科目: 航空法規\r" + bank_question << QStringList{"1|5|一行目\n二行目|a|b|c|d||2||0|0|0"};
        QTest::newRow("explanation columns in their own order, csv")
            << "航空法規.csv" << QByteArray("根拠,例題番号,問題,1,2,3,4,正解,解説\r\n規則,101,文,a,b,c,d,1,\"二行の\n解説\"\r\n")
            << QStringList{"1|101|文|a|b|c|d||1||0|0|0|二行の\n解説|規則"};
        QTest::newRow("explanation and source, bank")
            << "law.txt" << "科目: 航空法規\n" + QByteArray(bank_question).replace('\r', '\n') + "解説:\n> 理由\n>\n根拠: 規則\n"
            << QStringList{"1|5|一行目\n二行目|a|b|c|d||2||0|0|0|理由\n|規則"};
        QTest::newRow("blanks after a closing quote") << "航空法規.csv" << csv_header + "101,\"文\"  ,a,b,c,d,,1,,\r\n"
                                                      << QStringList{"1|101|文|a|b|c|d||1||0|0|0"};
    }
    void odd_inputs_read_as_written() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rows);
        ProgramFolder folder;
        QTemporaryDir dir;
        write(dir.filePath("in/" + file), content);
        const ToolRun r = tool(folder, "import", dir.filePath("in"),
                               {"--format", file.endsWith(".csv") ? "csv" : "bank", "--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(rows_of(folder, table::law), rows);
        // 例題番号 read as a number, not as text holding a number.
        auto c = Connection::open(folder.database(), test_password);
        Statement kinds = c->prepare("select count(*) from " + quoted(table::law) + " where typeof(" +
                                     quoted(field::example_number) + ") <> 'integer'");
        QVERIFY(kinds.step());
        QCOMPARE(kinds.column(0).toInt(), 0);
    }

    // 例題番号 that several questions would share pass, with a word before anything is written.
    void shared_example_numbers_are_named() {
        ProgramFolder folder(sample_bank(3));  // 例題番号 101, 102, 103
        QTemporaryDir dir;
        write(dir.filePath("in/航空法規.csv"), csv_header + "7,文,a,b,c,d,,1,,\r\n7.0,文,a,b,c,d,,1,,\r\n102,文,a,b,c,d,,1,,\r\n");
        ToolRun r = tool(folder, "import", dir.filePath("in"), {"--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("同じ例題番号の問題が複数になります: 102, 7"), qPrintable(r.out));
        r = tool(folder, "import", dir.filePath("in"), {"--format", "csv", "--replace"});
        QVERIFY2(r.out.contains("同じ例題番号の問題が複数になります: 7\n"), qPrintable(r.out));
    }

    // Only regular files inside the folder are read, of bounded size: links to files outside it,
    // FIFOs and devices are refused without being read (a FIFO used to hang the import for good).
    void only_regular_files_inside_the_folder_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("what");    // the figure's (or the question file's) kind
        QTest::addColumn<QString>("reason");  // empty: read
        for (const QString format : {"csv", "bank"}) {
            QTest::addRow("%s, link outside", qPrintable(format)) << format << "link outside" << "フォルダーの外";
            QTest::addRow("%s, link to /dev/zero", qPrintable(format)) << format << "dev zero" << "フォルダーの外";
            QTest::addRow("%s, fifo", qPrintable(format)) << format << "fifo" << "ふつうのファイルではありません";
            QTest::addRow("%s, too large", qPrintable(format)) << format << "large" << "大きすぎます";
            QTest::addRow("%s, question file a link outside", qPrintable(format))
                << format << "question file outside" << "フォルダーの外";
            QTest::addRow("%s, link inside", qPrintable(format)) << format << "link inside" << "";
        }
    }
    void only_regular_files_inside_the_folder() {
        QFETCH(QString, format);
        QFETCH(QString, what);
        QFETCH(QString, reason);
        ProgramFolder folder;
        QTemporaryDir dir;
        const bool csv = format == "csv";
        const QString in = dir.filePath("in");
        const QString figures = csv ? in : in + "/figures";
        write(dir.filePath("outside.png"), png);
        write(figures + "/real.png", png);
        const QString figure = figures + "/fig.png";
        if (what == "link outside") {
            QVERIFY(QFile::link(dir.filePath("outside.png"), figure));
        } else if (what == "dev zero") {
            QVERIFY(QFile::link("/dev/zero", figure));
        } else if (what == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(figure).constData(), 0600), 0);
        } else if (what == "large") {
            write(figure, png);
            QVERIFY(QFile(figure).resize(data::max_figure_file_bytes + 1));  // sparse: costs no disk
        } else if (what == "link inside") {
            QVERIFY(QFile::link("real.png", figure));
        } else {
            write(figure, png);
        }
        const QByteArray question = csv ? csv_header + "101,文,a,b,c,d,,1,,fig.png\r\n"
                                        : QByteArray("科目: 航空法規\n## 1\n例題番号: 101\n問題:\n> 文\n1: a\n2: b\n3: c\n4: "
                                                     "d\n正解: 1\n図: fig.png\n");
        const QString question_file = in + (csv ? "/航空法規.csv" : "/law.txt");
        if (what == "question file outside") {
            write(dir.filePath("outside.txt"), question);
            QVERIFY(QFile::link(dir.filePath("outside.txt"), question_file));
        } else {
            write(question_file, question);
        }
        const QByteArray before = file_hash(folder.database());
        const ToolRun r = tool(folder, "import", in, {"--format", format, "--replace"});
        if (reason.isEmpty()) {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            auto c = Connection::open(folder.database(), test_password);
            auto rs = open_recordset(*c, table::law);
            QCOMPARE(rs->record_count(), 1);
            QCOMPARE(rs->value(field::figure).toByteArray(), png);
        } else {
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
            QCOMPARE(file_hash(folder.database()), before);
        }
    }

    // Export only reads: a file from an older version is not upgraded, a read-only file is read.
    void export_never_writes_the_database_data() {
        QTest::addColumn<bool>("first_layout");
        QTest::addColumn<bool>("read_only_file");
        QTest::newRow("older file") << true << false;
        QTest::newRow("older file, read-only") << true << true;
        QTest::newRow("current file, read-only") << false << true;
    }
    void export_never_writes_the_database() {
        QFETCH(bool, first_layout);
        QFETCH(bool, read_only_file);
        ProgramFolder folder(sample_bank(2));
        if (first_layout) {
            write_first_layout_file(folder.database(), 2);
        }
        if (read_only_file) {
            QVERIFY(QFile::setPermissions(folder.database(), QFile::ReadOwner | QFile::ReadUser));
        }
        const QByteArray before = file_hash(folder.database());
        const QDateTime modified = QFileInfo(folder.database()).lastModified();
        QTemporaryDir dir;
        const ToolRun r = tool(folder, "export", dir.filePath("out"), {"--format", "csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(file_hash(folder.database()), before);
        QCOMPARE(QFileInfo(folder.database()).lastModified(), modified);
        QVERIFY(!QFileInfo::exists(folder.database() + "-journal"));
        const auto files = folder_contents(dir.filePath("out"));
        const QString law = QString::fromUtf8(files.at(table::law + ".csv"));
        // A file from before identities has none to write.
        QVERIFY2(law.contains(first_layout ? "\r\n,101," : "\r\n1,101,"), qPrintable(law));
    }

    // A GIF is known by its blocks, not by its first six bytes alone.
    void picture_types_data() {
        // One pixel, two colours in the global table, one image, the trailer.
        const QByteArray gif = QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + QByteArray(6, '\0') +
                               QByteArray("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B", 16);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::newRow("gif") << gif << "gif";
        QTest::newRow("gif with a comment") << gif.left(19) + QByteArray("\x21\xFE\x03" "abc\0", 7) + gif.mid(19) << "gif";
        QTest::newRow("gif signature, then html") << QByteArray("GIF89a<html><script>alert(1)</script></html>\n") << "";
        QTest::newRow("gif cut short") << gif.left(gif.size() - 4) << "";
        QTest::newRow("jpeg") << jpeg << "jpg";
        QTest::newRow("png") << png << "png";
        QTest::newRow("bmp") << bmp << "bmp";
    }
    void picture_types() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QCOMPARE(picture_extension(bytes), type);
    }

    void replace_takes_the_place_of_a_subject_only() {
        ProgramFolder folder(sample_bank(3));
        QTemporaryDir dir;
        write(dir.filePath("in/engineering.txt"),
              "科目: 航空工学\n## 1\n例題番号: 7\n問題:\n> 新しい問題\n1: a\n2: b\n3: c\n4: d\n正解: 2\n");
        const ToolRun r = tool(folder, "import", dir.filePath("in"), {"--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(rows_of(folder, table::engineering), QStringList{"1|7|新しい問題|a|b|c|d||2||0|0|0"});
        QCOMPARE(rows_of(folder, table::meteorology).size(), 3);
    }

    // Every refusal names the file, the line and the reason, and leaves the database as it was,
    // to the byte, even when other files of the folder were good.
    void refusals_leave_the_database_unchanged_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");
        const QByteArray row = "101,問題文,a,b,c,d,";
        QTest::newRow("unknown column") << "csv" << "航空法規.csv" << QByteArray("例題番号,問題,1,2,3,4,難易度\r\n")
                                        << "航空法規.csv:1:" << "知らない列です: 難易度";
        QTest::newRow("correct outside the choices")
            << "csv" << "航空法規.csv" << csv_header + row + ",5,,\r\n" << "航空法規.csv:2:" << "正解は 1 から 4";
        QTest::newRow("correct not a number")
            << "csv" << "航空法規.csv" << csv_header + row + ",三,,\r\n" << "航空法規.csv:2:" << "正解は数字";
        QTest::newRow("choice over its length")
            << "csv" << "航空法規.csv"
            << csv_header + "101,文,a," + QByteArray(256, 'x') + ",c,d,,1,,\r\n"
            << "航空法規.csv:2:" << "選択肢 2 が 255 文字を超えています";
        QTest::newRow("figure missing")
            << "csv" << "航空法規.csv" << csv_header + row + ",1,,fig/none.jpg\r\n" << "航空法規.csv:2:"
            << "図のファイルを読めません";
        QTest::newRow("figure no picture")
            << "csv" << "航空法規.csv" << csv_header + row + ",1,,notes.txt\r\n" << "航空法規.csv:2:"
            << "画像";
        QTest::newRow("figure outside the folder")
            << "csv" << "航空法規.csv" << csv_header + row + ",1,,../x.png\r\n" << "航空法規.csv:2:"
            << "フォルダーの中";
        QTest::newRow("unreadable mark-up")
            << "csv" << "航空法規.csv" << csv_header + "\r\n101,\"[閉じない\n下線\",a,b,c,d,,1,,\r\n"
            << "航空法規.csv:3:" << "閉じられていません";
        QTest::newRow("quote never closed")
            << "csv" << "航空法規.csv" << csv_header + "101,\"問題,a,b,c,d,,1,,\r\n" << "航空法規.csv:2:"
            << "引用符";
        QTest::newRow("neither utf-8 nor shift_jis")
            << "csv" << "航空法規.csv" << csv_header + "101,\x82\xFF,a,b,c,d,,1,,\r\n" << "航空法規.csv:2:"
            << "文字コード";
        QTest::newRow("unknown subject file") << "csv" << "料理.csv" << csv_header << "料理.csv:0:" << "科目";
        QTest::newRow("bank figure no picture")
            << "bank" << "law.txt"
            << QByteArray("科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n図: notes.txt\n")
            << "law.txt:11:" << "画像";
        QTest::newRow("bank unreadable mark-up")
            << "bank" << "law.txt"
            << QByteArray("科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文[の\n1: a\n2: b\n3: c\n4: d\n正解: 1\n")
            << "law.txt:4:" << "閉じられていません";
        QTest::newRow("csv explanation mark-up")
            << "csv" << "航空法規.csv" << QByteArray("例題番号,問題,1,2,3,4,正解,解説\r\n101,文,a,b,c,d,1,[閉じない\r\n")
            << "航空法規.csv:2:" << "解説の下線の \"[\" が \"]\" で閉じられていません";
        QTest::newRow("bank explanation mark-up")
            << "bank" << "law.txt"
            << QByteArray("科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n解説:\n> [の\n")
            << "law.txt:11:" << "解説の下線";
        QTest::newRow("bank explanation on its key line")
            << "bank" << "law.txt"
            << QByteArray("科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n解説: 理由\n")
            << "law.txt:11:" << "解説は次の行から";
        QTest::newRow("csv source over its length")
            << "csv" << "航空法規.csv" << QByteArray("例題番号,問題,1,2,3,4,正解,根拠\r\n101,文,a,b,c,d,1,") + QByteArray(256, 'x') + "\r\n"
            << "航空法規.csv:2:" << "根拠が 255 文字を超えています";
        // Inputs that used to be read as something else.
        QTest::newRow("text after a closing quote")
            << "csv" << "航空法規.csv" << csv_header + "101,\"quoted\"tail,a,b,c,d,,1,,\r\n" << "航空法規.csv:2:"
            << "閉じる \" のあとに文字があります";
        QTest::newRow("quote left open swallows a row")
            << "csv" << "航空法規.csv" << csv_header + "101,\"問題,a,b,c,d,,1,,\r\n102,\"次,a,b,c,d,,1,,\r\n"
            << "航空法規.csv:2:" << "引用符が閉じられていない";
        QTest::newRow("row, not text line")
            << "csv" << "航空法規.csv" << csv_header + "101,\"二行の\n問題\",a,b,c,d,,1,,\r\n102,文,a,b,c,d,,9,,\r\n"
            << "航空法規.csv:3:" << "正解は 1 から 4";
        QTest::newRow("csv NUL") << "csv" << "航空法規.csv" << csv_header + "101,問" + '\0' + "題,a,b,c,d,,1,,\r\n"
                                 << "航空法規.csv:2:" << "NUL";
        QTest::newRow("bank NUL")
            << "bank" << "law.txt"
            << QByteArray("科目: 航空法規\n## 1\n例題番号: 1\n問題:\n> 文") + '\0' + "\n1: a\n2: b\n3: c\n4: d\n正解: 1\n"
            << "law.txt:5:" << "NUL";
        // A 問題ID that is no identity, or that a file gives twice, is refused where it stands.
        const QByteArray identified =
            "科目: 航空法規\n## 1\n問題ID: 5\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n";
        QTest::newRow("bank identity twice")
            << "bank"
            << "law.txt" << identified + identified.mid(identified.indexOf("## 1")).replace("## 1", "## 2")
            << "law.txt:13:"
            << "問題ID 5 は 3 行目にもあります";
        QTest::newRow("bank identity no number")
            << "bank"
            << "law.txt" << QByteArray(identified).replace("問題ID: 5", "問題ID: -5") << "law.txt:3:"
            << "問題ID は 1 以上の整数です";
        QTest::newRow("csv identity twice")
            << "csv"
            << "航空法規.csv"
            << "問題ID," + csv_header + "5,1,文,a,b,c,d,,1,,\r\n5,2,文,a,b,c,d,,1,,\r\n"
            << "航空法規.csv:3:"
            << "問題ID 5 は 2 行目にもあります";
        QTest::newRow("csv identity no number") << "csv"
                                                << "航空法規.csv"
                                                << "問題ID," + csv_header + "x,1,文,a,b,c,d,,1,,\r\n"
                                                << "航空法規.csv:2:"
                                                << "問題ID は 1 以上の整数です";
    }
    void refusals_leave_the_database_unchanged() {
        QFETCH(QString, format);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        ProgramFolder folder;
        QTemporaryDir dir;
        // A good file read first, so that a half-done import would show.
        const bool csv = format == "csv";
        write(dir.filePath(csv ? "in/engineering.csv" : "in/engineering.txt"),
              csv ? csv_header + "1,良い問題,a,b,c,d,,1,,\r\n"
                  : QByteArray("科目: 航空工学\n## 1\n例題番号: 1\n問題:\n> 良い問題\n1: a\n2: b\n3: c\n4: d\n正解: 1\n"));
        write(dir.filePath("in/" + file), content);
        write(dir.filePath(csv ? "in/notes.txt" : "in/figures/notes.txt"), "no picture here");
        const QByteArray before = file_hash(folder.database());
        for (const QStringList& mode : {QStringList{}, QStringList{"--replace"}}) {
            const ToolRun r = tool(folder, "import", dir.filePath("in"), QStringList{"--format", format} + mode);
            QCOMPARE_NE(r.status, 0);
            QVERIFY2(r.err.contains(where) && r.err.contains(reason), qPrintable(r.err));
            QCOMPARE(file_hash(folder.database()), before);
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);  // no journal left behind
    }

    void refuses_while_the_program_runs_on_the_database() {
        ProgramFolder folder;
        QTemporaryDir dir;
        write(dir.filePath("in/engineering.csv"), csv_header + "1,問題,a,b,c,d,,1,,\r\n");
        const QByteArray before = file_hash(folder.database());
        {
            const app::SingleInstance running(folder.path());
            QVERIFY(running.acquired());
            for (const QString command : {"import", "export"}) {
                const ToolRun r = tool(folder, command, dir.filePath(command == QString("import") ? "in" : "out"),
                                       {"--format", "csv"});
                QCOMPARE(r.status, 1);
                QVERIFY2(r.err.contains("起動中"), qPrintable(r.err));
            }
            QCOMPARE(file_hash(folder.database()), before);
            QVERIFY(!QFileInfo::exists(dir.filePath("out")));
        }
        QCOMPARE(tool(folder, "import", dir.filePath("in"), {"--format", "csv"}).status, 0);
    }

    void cancelled_import_writes_nothing() {
        ProgramFolder folder(sample_bank(50));
        const QByteArray before = file_hash(folder.database());
        auto c = Connection::open(folder.database(), test_password);
        const auto bank = sample_bank(200);
        int calls = 0;
        for (auto mode : {exchange::ImportMode::append, exchange::ImportMode::replace}) {
            QVERIFY_THROWS_EXCEPTION(exchange::Cancelled,
                                     exchange::import_subjects(*c, bank, mode, [&](qint64 done, qint64 total) {
                                         ++calls;
                                         if (done * 2 > total) {
                                             throw exchange::Cancelled{};
                                         }
                                     }));
        }
        QVERIFY(calls > 100);
        c.reset();
        QCOMPARE(file_hash(folder.database()), before);
    }

    void export_needs_an_empty_folder_and_leaves_no_half_folder() {
        ProgramFolder folder;
        QTemporaryDir dir;
        write(dir.filePath("full/keep.txt"), "mine");
        ToolRun r = tool(folder, "export", dir.filePath("full"));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("空のフォルダーではありません"), qPrintable(r.err));
        QCOMPARE(folder_contents(dir.filePath("full")).size(), size_t(1));
        QDir().mkpath(dir.filePath("empty"));
        QCOMPARE(tool(folder, "export", dir.filePath("empty")).status, 0);
        QCOMPARE(folder_contents(dir.filePath("empty")).size(), size_t(5));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }

    void command_line_mistakes_are_named() {
        ProgramFolder folder;
        for (const QStringList& args : {QStringList{"import", "--ini", "x.ini", "--db", "x.dat", "--format", "xls", "in"},
                                        QStringList{"export", "--ini", "x.ini", "--db", "x.dat", "--replace", "out"},
                                        QStringList{"import", "--ini", "x.ini", "in"}}) {
            const ToolRun r = run_tool(args);
            QCOMPARE(r.status, 2);
            QVERIFY(!r.err.isEmpty());
        }
        const ToolRun r = run_tool({"export", "--ini", folder.file("none.ini"), "--db", folder.database(), "out"});
        QCOMPARE(r.status, 1);
        // The reason names what is wrong: the settings file is not there.
        QVERIFY2(r.err.contains("none.ini") && r.err.contains("ありません"), qPrintable(r.err));
    }

    // A text a spreadsheet would run, or split at a semicolon or tab, is written as a text cell and
    // read back as it was stored.
    void csv_cells_are_never_formulas_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");  // as written in the file
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\",\"y\")" << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
        QTest::newRow("dde") << "=cmd|' /C calc'!A0" << "'=cmd|' /C calc'!A0";
        QTest::newRow("plus") << "+1" << "'+1";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab first") << "\tタブ" << "\"'\tタブ\"";
        QTest::newRow("carriage return first") << "\r行" << "\"'\r行\"";
        QTest::newRow("quote mark first") << "'90年代" << "''90年代";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
        QTest::newRow("tab inside") << "a\tb" << "\"a\tb\"";
        QTest::newRow("equals inside") << "x=1 のとき" << "x=1 のとき";
    }
    void csv_cells_are_never_formulas() {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(QString::fromUtf8(exchange::csv_document({{exchange::spreadsheet_text(text)}})),
                 QString::fromUtf8("\xEF\xBB\xBF") + cell + "\r\n");
        // Through the files of an export and back, in the question text and in a choice.
        BankSubject s{table::law, {}, {sample_question(1)}};
        s.questions[0].text = text;
        s.questions[0].choices[1] = text;
        QTemporaryDir dir;
        exchange::write_folder({s}, dir.filePath("out"), exchange::Format::csv);
        const auto back = exchange::read_folder(dir.filePath("out"), exchange::Format::csv);
        QCOMPARE(back.size(), size_t(1));
        // A carriage return of its own is read as the line break it stands for.
        const QString stored = QString(text).replace('\r', '\n');
        QCOMPARE(back[0].questions[0].text, stored);
        QCOMPARE(back[0].questions[0].choices[1], stored);
    }

    void csv_records_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");  // the text line each record starts on
        QTest::newRow("plain, CRLF") << "a,b\r\nc,d\r\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
        QTest::newRow("no final break, empty cells") << "a,,\nb" << QList<QStringList>{{"a", "", ""}, {"b"}}
                                                     << QList<int>{1, 2};
        QTest::newRow("quoted line breaks kept") << "\"x\r\ny\nz\",1\n2\n"
                                                 << QList<QStringList>{{"x\r\ny\nz", "1"}, {"2"}} << QList<int>{1, 4};
        QTest::newRow("doubled quotes, comma") << "\"a \"\"b\"\", c\",\"\"\n"
                                               << QList<QStringList>{{"a \"b\", c", ""}} << QList<int>{1};
        QTest::newRow("quote inside a plain cell") << "5\"2,x\n" << QList<QStringList>{{"5\"2", "x"}} << QList<int>{1};
    }
    void csv_records() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        const auto parsed = exchange::parse_csv("t.csv", text);
        QCOMPARE(int(parsed.size()), records.size());
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(parsed[size_t(i)].cells, records[i]);
            QCOMPARE(parsed[size_t(i)].text_line, lines[i]);
            QCOMPARE(parsed[size_t(i)].line, i + 1);  // the spreadsheet's row
        }
    }

    // Records are handed on while the text is read, not once it has all been split: those before
    // a quote left open at the end arrive before the error, each with how far the reading got.
    void csv_records_are_handed_on_as_read() {
        const QString text = "a,b\nc,d\ne,\"open\n";
        QList<QStringList> seen;
        QList<qsizetype> read;
        QVERIFY_THROWS_EXCEPTION(data::BankError,
                                 exchange::parse_csv("t.csv", text, [&](exchange::CsvRecord&& r, qsizetype at, qsizetype length) {
                                     seen << r.cells;
                                     read << at;
                                     QCOMPARE(length, text.size());
                                 }));
        QCOMPARE(seen, (QList<QStringList>{{"a", "b"}, {"c", "d"}}));
        QCOMPARE(read, (QList<qsizetype>{3, 7}));
    }

    // The same records when the text arrives in pieces of one character: a CR LF or a doubled
    // quote split between two pieces reads as when it is whole.
    void csv_records_in_pieces_data() { csv_records_data(); }
    void csv_records_in_pieces() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        std::vector<exchange::CsvRecord> parsed;
        exchange::CsvParser parser("t.csv", [&](exchange::CsvRecord&& r, qsizetype, qsizetype) { parsed.push_back(r); });
        for (const QChar c : text) {
            parser.feed(QString(c));
        }
        parser.finish();
        QCOMPARE(int(parsed.size()), records.size());
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(parsed[size_t(i)].cells, records[i]);
            QCOMPARE(parsed[size_t(i)].text_line, lines[i]);
        }
    }

    // A byte that is no UTF-8 is reported at the same line whether the bytes come whole or a
    // byte at a time.
    void utf8_fault_line_in_pieces_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::newRow("first line") << QByteArray("a\xFF\nb\n") << 1;
        QTest::newRow("third line") << QByteArray("a\nb\n\xE3\x81\xFFc\n") << 3;
        QTest::newRow("last line, no break") << QByteArray("a\nb\nc\xC0") << 3;
        QTest::newRow("good") << QByteArray("\xEF\xBB\xBF\xE3\x81\x82\n") << 0;
    }
    void utf8_fault_line_in_pieces() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const ByteSource by_byte = [&](const std::function<void(const QByteArray&)>& each) {
            for (const char b : bytes) {
                each(QByteArray(1, b));
            }
        };
        int whole_line = 0;
        int piece_line = 0;
        QCOMPARE(is_utf8(bytes_in_memory(bytes), &whole_line), line == 0);
        QCOMPARE(is_utf8(by_byte, &piece_line), line == 0);
        if (line > 0) {
            QCOMPARE(whole_line, line);
            QCOMPARE(piece_line, line);
            try {
                decode_utf8("t.txt", bytes);
                QFAIL("no error");
            } catch (const BankError& e) {
                QCOMPARE(e.line, line);
            }
        }
    }

    // A fault in the last row of a file larger than a piece of reading refuses the whole import,
    // at its row, and the database stays byte for byte as it was.
    void late_fault_refuses_the_whole_import_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QString>("reason");
        QTest::newRow("csv correct") << "csv" << QByteArray("9,文,a,b,c,d,,7,,\r\n") << "正解は 1 から 4";
        QTest::newRow("csv quote open") << "csv" << QByteArray("9,\"文,a,b,c,d,,1,,\r\n") << "引用符";
        QTest::newRow("csv figure") << "csv" << QByteArray("9,文,a,b,c,d,,1,,none.png\r\n") << "図のファイルを読めません";
        QTest::newRow("csv code") << "csv" << QByteArray("9,\x82\xFF,a,b,c,d,,1,,\r\n") << "文字コード";
        QTest::newRow("bank correct") << "bank" << QByteArray("正解: 7\n") << "正解は 1 から 4";
        QTest::newRow("bank code") << "bank" << QByteArray("正解: 1\n; \xFF\n") << "UTF-8";
    }
    void late_fault_refuses_the_whole_import() {
        QFETCH(QString, format);
        QFETCH(QByteArray, last);
        QFETCH(QString, reason);
        ProgramFolder folder;
        QTemporaryDir dir;
        const int rows = 15000;  // about 1.5 MB: more than one piece of reading
        QByteArray text;
        int fault_line = 0;
        if (format == "csv") {
            text = csv_header;
            for (int n = 1; n < rows; ++n) {
                text += QByteArray::number(n) + ",長めの問題文をここに書きます。次のうち正しいものはどれか。,a,b,c,d,,1,,\r\n";
            }
            text += last;
            fault_line = rows + 1;
        } else {
            text = "科目: 航空法規\n";
            int line = 1;
            for (int n = 1; n <= rows; ++n) {
                text += "## " + QByteArray::number(n) + "\n例題番号: " + QByteArray::number(n) +
                        "\n問題:\n> 長めの問題文をここに書きます。\n1: a\n2: b\n3: c\n4: d\n";
                line += 8;
                text += n < rows ? QByteArray("正解: 1\n") : last;
                ++line;
            }
            fault_line = last.startsWith("正解: 1") ? line + 1 : line;
        }
        write(dir.filePath(format == "csv" ? "in/航空法規.csv" : "in/law.txt"), text);
        QVERIFY(text.size() > (1 << 20));
        const QByteArray before = file_hash(folder.database());
        const ToolRun r = tool(folder, "import", dir.filePath("in"), {"--format", format, "--replace", "--yes"});
        QCOMPARE_NE(r.status, 0);
        QVERIFY2(r.err.contains(":" + QString::number(fault_line) + ":") && r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(file_hash(folder.database()), before);
        // In the program's own path too.
        QVERIFY_THROWS_EXCEPTION(BankError, exchange::ImportSource::check_folder(
                                                dir.filePath("in"), format == "csv" ? exchange::Format::csv
                                                                                    : exchange::Format::bank));
    }

    // The import reads each file twice: once to check and count, once to write. A file changed
    // in between is refused as it is written, and nothing of it stays.
    void file_changed_after_the_check_writes_nothing_data() {
        QTest::addColumn<QByteArray>("changed");
        QTest::newRow("a row more") << csv_header + "1,文,a,b,c,d,,1,,\r\n2,文,a,b,c,d,,1,,\r\n3,文,a,b,c,d,,1,,\r\n";
        QTest::newRow("a row less") << csv_header + "1,文,a,b,c,d,,1,,\r\n";
        QTest::newRow("an identity") << "問題ID," + csv_header + "1,1,文,a,b,c,d,,1,,\r\n,2,文,a,b,c,d,,1,,\r\n";
        QTest::newRow("a bad row") << csv_header + "1,文,a,b,c,d,,1,,\r\n2,文,a,b,c,d,,9,,\r\n";
    }
    void file_changed_after_the_check_writes_nothing() {
        QFETCH(QByteArray, changed);
        ProgramFolder folder;
        QTemporaryDir dir;
        write(dir.filePath("in/engineering.csv"), csv_header + "1,良い問題,a,b,c,d,,1,,\r\n");
        write(dir.filePath("in/航空法規.csv"), csv_header + "1,文,a,b,c,d,,1,,\r\n2,文,a,b,c,d,,1,,\r\n");
        const auto source = exchange::ImportSource::check_folder(dir.filePath("in"), exchange::Format::csv);
        write(dir.filePath("in/航空法規.csv"), changed);
        const QByteArray before = file_hash(folder.database());
        {
            auto c = Connection::open(folder.database(), test_password);
            QVERIFY_THROWS_EXCEPTION(BankError, exchange::import_subjects(*c, source, exchange::ImportMode::replace));
        }
        QCOMPARE(file_hash(folder.database()), before);
    }

    // A bank file read again while writing is not checked for UTF-8 a second time before its lines:
    // bytes that went bad since the check are still refused where the decoding meets them (in a
    // large file, after the questions of its earlier pieces were written), and the whole import is
    // taken back.
    void bank_file_changed_after_the_check_writes_nothing_data() {
        QTest::addColumn<QByteArray>("changed");
        const QByteArray q1 = "## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n";
        const QByteArray q2 = "## 2\n例題番号: 2\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n";
        QTest::newRow("bytes no longer UTF-8")
            << "科目: 航空法規\n" + q1 + "## 2\n例題番号: 2\n問題:\n> \xFF\xFE\n1: a\n2: b\n3: c\n4: d\n正解: 1\n";
        QTest::newRow("a question more") << "科目: 航空法規\n" + q1 + q2 + QByteArray(q2).replace("## 2", "## 3");
    }
    void bank_file_changed_after_the_check_writes_nothing() {
        QFETCH(QByteArray, changed);
        ProgramFolder folder;
        QTemporaryDir dir;
        const QByteArray question = "## 1\n例題番号: 1\n問題:\n> 文\n1: a\n2: b\n3: c\n4: d\n正解: 1\n";
        write(dir.filePath("in/aviation_law.txt"),
              "科目: 航空法規\n" + question + QByteArray(question).replace("## 1", "## 2"));
        const auto source = exchange::ImportSource::check_folder(dir.filePath("in"), exchange::Format::bank);
        write(dir.filePath("in/aviation_law.txt"), changed);
        const QByteArray before = file_hash(folder.database());
        {
            auto c = Connection::open(folder.database(), test_password);
            QVERIFY_THROWS_EXCEPTION(BankError, exchange::import_subjects(*c, source, exchange::ImportMode::replace));
        }
        QCOMPARE(file_hash(folder.database()), before);
    }

    // The numbering after an import reads only 番号 and 例題番号, and numbers as the recordset does:
    // the database's order of 例題番号 (numbers, then texts), equal ones in the order of their rows.
    void numbering_by_example_number_as_the_recordset_data() {
        QTest::addColumn<QStringList>("examples");
        QTest::newRow("numbers and texts") << QStringList{"12", "A-7", "2.5", "101", "B", "101.0", "-3", "A-7"};
        QTest::newRow("all equal") << QStringList{"5", "5", "5.0", "5"};
        QTest::newRow("already in order") << QStringList{"1", "2", "3"};
        QTest::newRow("texts by their bytes") << QStringList{"ｂ", "b", "あ", "B", "𠀋", "！"};
    }
    void numbering_by_example_number_as_the_recordset() {
        QFETCH(QStringList, examples);
        auto bank = sample_bank(1);
        bank[0].questions.clear();
        for (int i = 0; i < examples.size(); ++i) {
            BankQuestion q = sample_question(i + 1);
            q.example_number = examples[i];
            q.number = 50 - i;  // numbers the numbering must change
            bank[0].questions.push_back(q);
        }
        const QString table = bank[0].table_name;
        ProgramFolder by_recordset(bank);
        ProgramFolder by_numbers(bank);
        {
            auto c = Connection::open(by_recordset.database(), test_password);
            auto rs = open_recordset(*c, table);
            Transaction t(*c);
            renumber_rows(*rs);
            t.commit();
        }
        {
            auto c = Connection::open(by_numbers.database(), test_password);
            Transaction t(*c);
            QCOMPARE(renumber_by_example_number(*c, table), qint64(examples.size()));
            t.commit();
        }
        QCOMPARE(rows_of(by_numbers, table), rows_of(by_recordset, table));
    }

    // An import gives each question its 番号 as it writes it. The numbers must be those of writing
    // the new questions after every present one (番号 above theirs, in file order) and then
    // renumbering the subject by 例題番号: equal 例題番号 (also written differently, "100" and
    // "1e2") by the 番号 they had, then by row; present rows with equal or odd 番号.
    void numbering_at_insert_is_the_renumbering_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("examples");  // of the file, in order
        QTest::addColumn<QList<int>>("takes");      // the present row (1..6) each file row updates, or 0
        const QStringList examples{"101", "A-7", "100", "101", "1e2", "B", "2.5", "7.0", "101.0", "-1"};
        const QList<int> takes{0, 2, 0, 5, 0, 0, 4, 0, 3, 0};
        for (const int mode : {int(exchange::ImportMode::append), int(exchange::ImportMode::replace)}) {
            const QByteArray name = mode == int(exchange::ImportMode::append) ? "append" : "replace";
            QTest::newRow(name + ", some present rows taken") << mode << examples << takes;
            QTest::newRow(name + ", only new rows") << mode << examples << QList<int>(examples.size(), 0);
            QTest::newRow(name + ", every present row taken")
                << mode << QStringList{"7", "101", "7", "A-7", "101", "2.5", " 7 "} << QList<int>{6, 1, 0, 2, 3, 4, 5};
        }
    }
    void numbering_at_insert_is_the_renumbering() {
        QFETCH(int, mode);
        QFETCH(QStringList, examples);
        QFETCH(QList<int>, takes);
        // Six present rows: 例題番号 that the file shares, 番号 out of order, repeated and a real.
        auto bank = sample_bank(1);
        bank[0].questions.clear();
        const QStringList present_examples{"101", "A-7", "101", "2.5", "101.0", "7"};
        for (int i = 0; i < present_examples.size(); ++i) {
            BankQuestion q = sample_question(i + 1);
            q.example_number = present_examples[i];
            bank[0].questions.push_back(q);
        }
        const QString table = bank[0].table_name;
        const QString t = quoted(table);
        const QString id = quoted(field::question_id);
        const QString number = quoted(field::number);
        ProgramFolder imported(bank);
        ProgramFolder renumbered(bank);
        std::vector<qint64> present_ids;
        for (ProgramFolder* folder : {&imported, &renumbered}) {
            auto c = Connection::open(folder->database(), test_password);
            const QStringList numbers{"6", "2", "2", "9", "1", "3.5"};
            Statement ids = c->prepare("select " + id + " from " + t + " order by rowid");
            present_ids.clear();
            while (ids.step()) {
                present_ids.push_back(ids.column(0).toLongLong());
            }
            QCOMPARE(present_ids.size(), size_t(numbers.size()));
            for (int i = 0; i < numbers.size(); ++i) {
                c->exec("update " + t + " set " + number + " = " + numbers[i] + " where " + id + " = " +
                        QString::number(present_ids[size_t(i)]));
            }
        }
        BankSubject file{table, {}, {}};
        for (int i = 0; i < examples.size(); ++i) {
            BankQuestion q = sample_question(100 + i);
            q.example_number = examples[i];
            q.identity = takes[i] > 0 ? present_ids[size_t(takes[i] - 1)] : 0;
            file.questions.push_back(q);
        }
        const auto import_mode = exchange::ImportMode(mode);
        {
            auto c = Connection::open(imported.database(), test_password);
            const auto counts = exchange::import_subjects(*c, {file}, import_mode);
            QCOMPARE(counts.size(), size_t(1));
            QCOMPARE(counts[0].total, int(import_mode == exchange::ImportMode::replace
                                              ? examples.size()
                                              : present_examples.size() + std::count(takes.begin(), takes.end(), 0)));
        }
        {
            // The same rows written one by one with the 番号 they stand behind the present ones with,
            // then numbered by the renumbering the maintenance uses.
            auto c = Connection::open(renumbered.database(), test_password);
            Transaction transaction(*c);
            Statement last = c->prepare("select max(cast(" + number + " as integer)) from " + t);
            qint64 next = last.step() ? last.column(0).toLongLong() : 0;
            QuestionInserter inserter(*c, table, false);
            std::set<qint64> kept;
            for (const BankQuestion& q : file.questions) {
                if (q.identity > 0) {
                    Statement update = c->prepare("update " + t + " set " + quoted(field::example_number) + " = ?, " +
                                                  quoted(field::question) + " = ? where " + id + " = ?");
                    update.bind(1, q.example_number).bind(2, q.text).bind(3, q.identity).run();
                    kept.insert(q.identity);
                } else {
                    inserter.insert(q, ++next);
                }
            }
            if (import_mode == exchange::ImportMode::replace) {
                for (const qint64 present : present_ids) {
                    if (!kept.count(present)) {
                        c->exec("delete from " + t + " where " + id + " = " + QString::number(present));
                    }
                }
            }
            renumber_by_example_number(*c, table);
            transaction.commit();
        }
        auto numbered = [&](const ProgramFolder& folder) {
            auto c = Connection::open(folder.database(), test_password);
            Statement rows = c->prepare("select " + number + ", typeof(" + number + "), " + id + ", " +
                                        quoted(field::example_number) + ", " + quoted(field::question) + " from " + t +
                                        " order by rowid");
            QStringList out;
            while (rows.step()) {
                out << QStringList{rows.column(0).toString(), rows.column(1).toString(), rows.column(2).toString(),
                                   rows.column(3).toString(), rows.column(4).toString()}
                           .join("|");
            }
            return out;
        };
        QCOMPARE(numbered(imported), numbered(renumbered));
    }

    // The export writes the questions in the order the recordset gives them when sorted by 例題番号
    // (equal ones by 番号, then by row), reading one row at a time.
    void export_order_is_the_recordsets() {
        auto bank = sample_bank(1);
        bank[0].questions.clear();
        const QStringList examples{"7", "A", "7.0", "3", "A", "7", "2.5"};
        for (int i = 0; i < examples.size(); ++i) {
            BankQuestion q = sample_question(i + 1);
            q.example_number = examples[i];
            q.number = 50 - i;  // equal 例題番号 stand in the reverse of their rows by 番号
            bank[0].questions.push_back(q);
        }
        ProgramFolder folder(bank);
        QTemporaryDir dir;
        QStringList expected;
        {
            auto c = Connection::open(folder.database(), test_password);
            auto rs = open_recordset(*c, bank[0].table_name);
            rs->sort(field::example_number);
            for (rs->move_first(); !rs->eof(); rs->move_next()) {
                expected << rs->text(field::question);
            }
            const auto written = exchange::export_database(*c, dir.filePath("out"), exchange::Format::csv);
            QCOMPARE(written.size(), size_t(5));
            QCOMPARE(written[0].table_name, bank[0].table_name);
            QCOMPARE(written[0].questions, int(examples.size()));
        }
        QStringList exported;
        for (const BankSubject& s : exchange::read_folder(dir.filePath("out"), exchange::Format::csv)) {
            if (s.table_name == bank[0].table_name) {
                for (const BankQuestion& q : s.questions) {
                    exported << q.text;
                }
            }
        }
        QCOMPARE(exported, expected);
    }
};

QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
