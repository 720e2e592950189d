// A corpus of damaged and odd databases, each made here from the sample bank. For each, the
// program runs as a child process: start-up, every subject opened, one answer in each, the
// close with its maintenance. It must show a message or work, never crash or hang, and a file
// it refused or called damaged must be byte for byte what it was.
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <functional>

#include "core/data/schema.h"
#include "support/damage.h"
#include "support/program_folder.h"

using namespace testing_support;

namespace {

// The two outcomes a case can expect: the child works through every subject and closes, or the
// child refuses at start-up.
enum class Expect { works, refused_at_start };

// One corpus entry. The name becomes the data row's name, and make damages a freshly made folder
// before the child program runs on it.
struct Case {
    const char* name;
    Expect expect;
    std::function<void(const ProgramFolder&)> make;
};

void sql(const ProgramFolder& f, const QString& text) { run_sql_on(f.database(), text); }

// The fixed seed gives the same bytes on every run, so a failing case repeats exactly;
// bounded(256) draws each byte from 0 to 255.
QByteArray random_bytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) {
        b = char(random.bounded(256));
    }
    return bytes;
}

// Truncate matters: without it, the old database's bytes would remain after the shorter new
// content. A failed open writes nothing and reports nothing.
void write_whole(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

qint64 size_of(const ProgramFolder& f) { return QFileInfo(f.database()).size(); }

// The value is bound as parameter 1 rather than pasted into the text, so megabytes of text or raw
// bytes need no quoting. Only rows whose 番号 is 2 or less are changed.
void update_blob(const ProgramFolder& f, const QString& set_clause, const QVariant& value) {
    auto c = data::Connection::open(f.database(), test_password);
    c->prepare("update 航空工学 set " + set_clause + " where 番号 <= 2").bind(1, value).run();
}

// Built once on first use, so the data function and the test function index the same vector; a
// row's index names the same case in both.
const std::vector<Case>& corpus() {
    static const std::vector<Case> cases{
        {"intact", Expect::works, [](const ProgramFolder&) {}},
        {"truncated to nothing", Expect::refused_at_start, [](const ProgramFolder& f) { truncate_to(f.database(), 0); }},
        {"truncated inside the first page", Expect::refused_at_start,
         [](const ProgramFolder& f) { truncate_to(f.database(), 1000); }},
        {"truncated to half", Expect::refused_at_start,
         [](const ProgramFolder& f) { truncate_to(f.database(), size_of(f) / 2); }},
        {"last page cut", Expect::refused_at_start,
         [](const ProgramFolder& f) { truncate_to(f.database(), size_of(f) - page_size_of(f.database())); }},
        {"flipped bytes in the header", Expect::refused_at_start,
         [](const ProgramFolder& f) { flip_bytes(f.database(), 0, 16); }},
        {"flipped bytes in the first page", Expect::refused_at_start,
         [](const ProgramFolder& f) { flip_bytes(f.database(), 300, 8); }},
        {"flipped bytes in the settings' root page", Expect::refused_at_start,
         [](const ProgramFolder& f) { flip_page(f.database(), root_page_of(f.database(), data::table::settings)); }},
        {"flipped bytes in a subject's root page", Expect::refused_at_start,
         [](const ProgramFolder& f) { flip_page(f.database(), root_page_of(f.database(), data::table::meteorology)); }},
        {"flipped bytes in a leaf page", Expect::refused_at_start,
         [](const ProgramFolder& f) { flip_page(f.database(), size_of(f) / page_size_of(f.database())); }},
        {"random bytes", Expect::refused_at_start,
         [](const ProgramFolder& f) { write_whole(f.database(), random_bytes(64 * 1024, 7)); }},
        {"a text file", Expect::refused_at_start,
         [](const ProgramFolder& f) { write_whole(f.database(), "問題,正解\n1,2\n"); }},
        {"missing subject table", Expect::refused_at_start, [](const ProgramFolder& f) { sql(f, "drop table 航空通信"); }},
        {"missing settings table", Expect::refused_at_start, [](const ProgramFolder& f) { sql(f, "drop table 設定"); }},
        {"subject without チェック", Expect::refused_at_start,
         [](const ProgramFolder& f) { drop_field(f.database(), data::table::law, data::field::check); }},
        {"subject without 図", Expect::refused_at_start,
         [](const ProgramFolder& f) { drop_field(f.database(), data::table::engineering, data::field::figure); }},
        {"settings without 起動回数", Expect::refused_at_start,
         [](const ProgramFolder& f) { drop_field(f.database(), data::table::settings, data::field::launch_count); }},
        {"no settings row", Expect::refused_at_start, [](const ProgramFolder& f) { sql(f, "delete from 設定"); }},
        {"NULL in every question field", Expect::works,
         [](const ProgramFolder& f) {
             // Every column of 航空法規 is set to null, the number included, in every row.
             sql(f, "update 航空法規 set 番号 = null, 例題番号 = null, 問題 = null, \"1\" = null, \"2\" = null, "
                    "\"3\" = null, \"4\" = null, \"5\" = null, 正解 = null, 図 = null, 等幅フォント = null, "
                    "チェック = null, スキップ = null");
         }},
        {"NULL in every setting but the version", Expect::works,
         [](const ProgramFolder& f) {
             // Builds a "field = null" clause for each settings field except the data version, so
             // only the version keeps its value.
             QStringList sets;
             for (const QString& field : data::settings_fields()) {
                 if (field != data::field::data_version) {
                     sets << data::quoted(field) + " = null";
                 }
             }
             sql(f, "update 設定 set " + sets.join(", "));
         }},
        {"text in numeric question fields", Expect::works,
         [](const ProgramFolder& f) {
             // 'x' || 番号 turns each number into text such as 'x1'.
             sql(f, "update 航空気象 set 番号 = 'x' || 番号, 例題番号 = 'abc', 正解 = 'two', 等幅フォント = 'z', "
                    "チェック = 'yes', スキップ = 'no'");
         }},
        {"text in numeric settings", Expect::works,
         [](const ProgramFolder& f) {
             sql(f, "update 設定 set フォントサイズ = 'big', 問題色 = 'red', 画面色 = 'blue', ボタンON = 'x', "
                    "空欄ボールド = 'yes', 起動回数 = 'many', 出題順序 = 'random'");
         }},
        {"numbers out of range", Expect::works,
         [](const ProgramFolder& f) {
             // 9223372036854775807 is the largest signed 64-bit integer, and 1e300 times 番号 is far
             // past any sensible number.
             sql(f, "update 航空通信 set 番号 = 1e300 * 番号, 例題番号 = -5, 正解 = 9e18; "
                    "update 設定 set フォントサイズ = 1e6, 起動回数 = 9223372036854775807");
         }},
        {"answers 0 and 6", Expect::works,
         [](const ProgramFolder& f) { sql(f, "update 航空工学 set 正解 = (番号 % 2) * 6"); }},
        {"empty subject", Expect::works, [](const ProgramFolder& f) { sql(f, "delete from 航空法規"); }},
        {"two settings rows", Expect::works,
         [](const ProgramFolder& f) { sql(f, "insert into 設定 select * from 設定"); }},
        {"1 MB question text", Expect::works,
         [](const ProgramFolder& f) {
             // The 10-character text repeated 104857 times is 1,048,570 characters, about one
             // million.
             update_blob(f, "問題 = ?", QString("(ア)[下線]あいう").repeated(1024 * 1024 / 10));
         }},
        {"garbage figure", Expect::works,
         [](const ProgramFolder& f) { update_blob(f, "図 = ?", random_bytes(200 * 1024, 11)); }},
        {"figure that is text", Expect::works, [](const ProgramFolder& f) { update_blob(f, "図 = ?", QString("絵")); }},
        {"truncated picture", Expect::works,
         [](const ProgramFolder& f) {
             // The explicit length of 24 is needed because the literal holds zero bytes, and the
             // array would otherwise end at the first of them.
             update_blob(f, "図 = ?", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x10\0\0\0\x10\0", 24));
         }},
    };
    return cases;
}

}  // namespace

// One object runs every data row, so crashes_ and hangs_ add up across the whole corpus.
class TestDamagedCorpus : public QObject {
    Q_OBJECT

    int crashes_ = 0;
    int hangs_ = 0;

private slots:
    // One row per case, named by the case and carrying its index into corpus().
    void each_file_gives_a_message_or_works_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(corpus().size()); ++i) {
            QTest::newRow(corpus()[size_t(i)].name) << i;
        }
    }
    void each_file_gives_a_message_or_works() {
        QFETCH(int, index);
        const Case& c = corpus()[size_t(index)];
        ProgramFolder folder;
        c.make(folder);
        // The fingerprint is taken after the damage is made, so the later comparison asks only
        // whether the program itself wrote to the file.
        const QString before = folder.fingerprint();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child's windows work without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(SORANOTE_CORPUS_DRIVER, {folder.path()});
        QVERIFY(program.waitForStarted());
        // The child gets 120000 ms, two minutes. A hung child is killed and then waited for, so no
        // process outlives the row.
        if (!program.waitForFinished(120000)) {
            ++hangs_;
            program.kill();
            program.waitForFinished();
            QFAIL("the program hung");
        }
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        // A crash is an abnormal exit rather than a nonzero status. Only the last 2000 characters
        // of the error output are shown, which keeps the failure message short.
        if (program.exitStatus() != QProcess::NormalExit) {
            ++crashes_;
            QFAIL(qPrintable("the program crashed:\n" + out + errors.right(2000)));
        }
        // The program's own message for ending on an error must never appear, whatever the case
        // expects.
        QVERIFY2(!out.contains("エラーが発生したため終了します"), qPrintable(out));
        // A sanitizer report ends the program with status 1 and says why on its error output.
        QVERIFY2(program.exitCode() == 0, qPrintable(QString("exit status %1:\n").arg(program.exitCode()) +
                                                     errors.right(3000)));

        // These markers come from the child's output. " DAMAGED" and 壊れて both count as a damage
        // verdict.
        const bool refused = out.contains("START REFUSED");
        const bool damaged = out.contains(" DAMAGED") || out.contains("壊れて");
        // Whenever the program refused or called the file damaged, it must have shown a message,
        // and the folder must match its pre-run fingerprint.
        if (refused || damaged) {
            QVERIFY2(out.contains("MESSAGE "), qPrintable(out));  // the user was told
            QCOMPARE(folder.fingerprint(), before);
        }
        if (c.expect == Expect::refused_at_start) {
            QVERIFY2(refused, qPrintable(out));
        } else {
            QVERIFY2(!refused && !damaged, qPrintable(out));
            // A working case must print exactly five opening lines, one per subject, and then
            // reach the close.
            QCOMPARE(out.count("OPENED "), 5);
            QVERIFY2(out.contains("CLOSE"), qPrintable(out));
        }
    }

    // Runs once after every row, reporting the totals gathered by the slots above.
    void cleanupTestCase() {
        qInfo("corpus: %d cases, %d crashes, %d hangs", int(corpus().size()), crashes_, hangs_);
    }
};

QTEST_MAIN(TestDamagedCorpus)
#include "test_damaged_corpus.moc"
