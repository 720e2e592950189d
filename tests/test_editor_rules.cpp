// The editor's rules without a window: which moves are offered, the editing states and their
// buttons, what a registration needs and writes, and how a dropped file is read.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "core/data/schema.h"
#include "core/editor/dropped_file.h"
#include "core/editor/editor_input.h"
#include "core/editor/editor_state.h"

using namespace editor;

namespace {

// The buttons that are enabled, as their indexes in order: "2346" is cmd(2), cmd(3), cmd(4), cmd(6).
QString enabled_buttons(const EditorState& s) {
    QString out;
    // The digits are joined without separators, so the string reads unambiguously only while every
    // index is a single digit.
    for (int i = 0; i < button::count; ++i) {
        if (s.enabled[size_t(i)]) {
            out += QString::number(i);
        }
    }
    return out;
}

// Builds a RecordPlace with both leading flags true and the given number, position and count. For
// example, at(10, 9, 10) is question 10 in the last of ten rows. The unreadable-number row instead
// clears the second flag by hand.
RecordPlace at(qint64 number, int position, int count) { return {true, true, number, position, count}; }

EditorInput filled_input() {
    // A form that passes every check: question, five choices and example number "101", number
    // caption 7, answer 3 and fixed pitch on. record_values_in_order expects exactly these values.
    EditorInput in;
    in.txt = {"問題", "一", "二", "三", "四", "五", "101"};
    in.number_caption = "7";
    in.correct_text = "3";
    in.fixed_pitch = true;
    return in;
}

// Box 0..6 as the editor numbers its text boxes, 7 the explanation, 8 the source; -1 none.
void put(EditorInput& in, int box, const QString& text) {
    // A negative box leaves the input untouched, so rows with -1 test the filled form as it is.
    if (box == 7) {
        in.explanation = text;
    } else if (box == 8) {
        in.source = text;
    } else if (box >= 0) {
        in.txt[size_t(box)] = text;
    }
}

}  // namespace

// Registers RecordPlace with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(editor::RecordPlace)

class TestEditorRules : public QObject {
    Q_OBJECT

private slots:
    void navigation_data() {
        // Each row gives a place and whether back and forward are expected to be offered.
        QTest::addColumn<RecordPlace>("place");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("first of ten") << at(1, 0, 10) << false << true;
        QTest::newRow("last of ten") << at(10, 9, 10) << true << false;
        QTest::newRow("middle") << at(5, 4, 10) << true << true;
        QTest::newRow("only one") << at(1, 0, 1) << false << false;
        QTest::newRow("empty set") << RecordPlace{} << false << false;
        // After question 10 of 10 was deleted from the middle: 10 is now last of 9 rows.
        QTest::newRow("gap, last row") << at(10, 8, 9) << true << false;
        // Question 2 is in row 0 and back is expected closed, so a question number above 1 does
        // not by itself offer back.
        QTest::newRow("gap, first row") << at(2, 0, 9) << false << true;
        // A repeat pass of questions 3, 7, 9: the number rule closes "forward" on question 3.
        QTest::newRow("repeat pass") << at(3, 0, 3) << false << false;
        // Row 1 of 3 is a middle row, and with the second flag false both moves are expected open.
        QTest::newRow("number unreadable") << RecordPlace{true, false, 0, 1, 3} << true << true;
    }
    void navigation() {
        QFETCH(RecordPlace, place);
        const Navigation n = navigation_for(place);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        QCOMPARE(n.back, back);
        QCOMPARE(n.forward, forward);
    }

    // Each step of a session and what the form offers after it.
    void editing_states_data() {
        // The steps run in order on one EditorState. The expected values are edit_mode, the
        // enabled button indexes as digits, whether the inputs are locked and whether check is
        // enabled.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("check");
        // Opening on the first of five leaves out buttons 0 and 5, opening on the last leaves out
        // 1 and 7, and an empty set leaves only 2 and 6.
        QTest::newRow("opened on the first") << QStringList{"load first"} << "" << "123467" << true << false;
        QTest::newRow("opened on the last") << QStringList{"load last"} << "" << "023456" << true << false;
        QTest::newRow("opened on nothing") << QStringList{"load empty"} << "" << "26" << true << false;
        // Pressing and then starting a new record leaves only button 6 and unlocks the inputs. A
        // keystroke on a filled form then adds button 8.
        QTest::newRow("new") << QStringList{"load first", "press", "new"} << "NEW" << "6" << false << true;
        QTest::newRow("new, typing not done")
            << QStringList{"load first", "press", "new", "key empty"} << "NEW" << "6" << false << true;
        QTest::newRow("new, all typed") << QStringList{"load first", "press", "new", "key filled"} << "NEW" << "68"
                                        << false << true;
        // Once button 8 is on, emptying the form again still expects "68", so the button is not
        // withdrawn.
        QTest::newRow("new, emptied again")
            << QStringList{"load first", "press", "new", "key filled", "key empty"} << "NEW" << "68" << false << true;
        // A press with no following registered step keeps NEW mode and "68" but locks the inputs
        // and turns check off.
        QTest::newRow("new, register refused") << QStringList{"load first", "press", "new", "key filled", "press"}
                                               << "NEW" << "68" << true << false;
        QTest::newRow("new, registered") << QStringList{"load first", "press", "new", "key filled", "press",
                                                        "registered last"}
                                         << "" << "023456" << true << false;
        // Editing offers 6 and 8 at once, unlike NEW, and a keystroke on an empty form does not
        // remove 8.
        QTest::newRow("edit") << QStringList{"load middle", "press", "edit"} << "EDIT" << "68" << false << true;
        QTest::newRow("edit, key changes nothing")
            << QStringList{"load middle", "press", "edit", "key empty"} << "EDIT" << "68" << false << true;
        QTest::newRow("edit, registered") << QStringList{"load middle", "press", "edit", "press", "registered middle"}
                                          << "" << "01234567" << true << false;
        // In browse mode a keystroke leaves the state exactly as loading left it.
        QTest::newRow("browse, key does nothing")
            << QStringList{"load middle", "key filled"} << "" << "01234567" << true << false;
        // Moving to an empty set after a press gives the same "26" as opening on nothing.
        QTest::newRow("last one deleted") << QStringList{"load first", "press", "navigate empty"} << "" << "26"
                                          << true << false;
    }
    void editing_states() {
        QFETCH(QStringList, steps);
        // A set of five rows: first, middle and last sit at zero-based positions 0, 2 and 4, and
        // empty is a default RecordPlace.
        const std::map<QString, RecordPlace> places{
            {"first", at(1, 0, 5)}, {"middle", at(3, 2, 5)}, {"last", at(5, 4, 5)}, {"empty", RecordPlace{}}};
        EditorState s;
        for (const QString& step : steps) {
            // Each step is a verb with an optional place or key word. places.at throws
            // std::out_of_range for an unknown place name, and an unknown verb fails the test.
            const QStringList words = step.split(' ');
            const QString word = words.first();
            if (word == "load") {
                s.load(places.at(words[1]));
            } else if (word == "press") {
                s.button_pressed();
            } else if (word == "new") {
                s.begin_new();
            } else if (word == "edit") {
                s.begin_edit();
            } else if (word == "key") {
                // true is passed only for "filled". Any other word passes false.
                s.key_pressed(words[1] == "filled");
            } else if (word == "registered") {
                s.registered(places.at(words[1]));
            } else if (word == "navigate") {
                s.set_navigation(places.at(words[1]));
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        // QTEST compares each value with the column of that name in the current row.
        QTEST(s.edit_mode, "mode");
        QTEST(enabled_buttons(s), "enabled");
        QTEST(s.inputs_locked, "locked");
        QTEST(s.check_enabled, "check");
    }

    void required_fields_data() {
        QTest::addColumn<int>("emptied");  // -1: none
        QTest::addColumn<bool>("filled");
        QTest::newRow("all") << -1 << true;
        // Each of the seven boxes is emptied in turn, and only box 5, the fifth choice, may be
        // empty with the form still counted as filled.
        for (int i = 0; i <= 6; ++i) {
            QTest::addRow("txt(%d) empty", i) << i << (i == 5);
        }
    }
    void required_fields() {
        QFETCH(int, emptied);
        std::array<QString, 7> texts{"q", "1", "2", "3", "4", "5", "101"};
        if (emptied >= 0) {
            texts[size_t(emptied)].clear();
        }
        QTEST(required_filled(texts), "filled");
    }

    void new_number() {
        // The result is one past the argument, so 120 gives 121 and 0 gives 1.
        QCOMPARE(new_question_number(120), qint64(121));
        QCOMPARE(new_question_number(0), qint64(1));
    }

    void correct_answer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answer");  // 0: none
        // Digits 1 to 5 map to themselves and surrounding blanks are ignored. 0, 6, empty text and
        // letters give no answer.
        for (int k = 1; k <= 5; ++k) {
            QTest::addRow("%d", k) << QString::number(k) << k;
        }
        QTest::newRow("blank around") << " 4 " << 4;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("6") << "6" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letter") << "a" << 0;
    }
    void correct_answer() {
        QFETCH(QString, text);
        QFETCH(int, answer);
        // correct_answer returns an optional, and value_or(0) turns "no answer" into the 0 used by
        // the rows.
        QCOMPARE(editor::correct_answer(text).value_or(0), answer);
    }

    void input_problems_data() {
        // Boxes use put's numbering: 0 to 6 are the text boxes, 7 the explanation and 8 the
        // source.
        QTest::addColumn<int>("box");     // the box given `length` characters; -1: none
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("problem");  // a part of the message; empty: none
        QTest::newRow("fine") << -1 << 0 << "3" << "";
        // The rows fix the limits: 2000 characters for the question, and 255 for each choice, the
        // example number and the source. 5000 characters of explanation pass. The 2001 row expects
        // the message to state both the limit and the current length.
        QTest::newRow("question at the limit") << 0 << 2000 << "3" << "";
        QTest::newRow("question over") << 0 << 2001 << "3" << "問題文は 2000 文字以内にしてください（いまは 2001 文字です）";
        QTest::newRow("choice at the limit") << 2 << 255 << "3" << "";
        QTest::newRow("choice over") << 3 << 256 << "3" << "選択肢 3 は 255 文字以内";
        QTest::newRow("fifth choice over") << 5 << 300 << "3" << "選択肢 5";
        QTest::newRow("example number over") << 6 << 256 << "3" << "例題番号は 255 文字以内";
        QTest::newRow("no answer") << -1 << 0 << "" << "正解を 1 から 5";
        QTest::newRow("long explanation") << 7 << 5000 << "3" << "";
        QTest::newRow("source at the limit") << 8 << 255 << "3" << "";
        QTest::newRow("source over") << 8 << 256 << "3" << "根拠は 255 文字以内";
    }
    void input_problems() {
        QFETCH(int, box);
        QFETCH(int, length);
        QFETCH(QString, problem);
        EditorInput in = filled_input();
        // Fills the box with length copies of あ. Box -1 changes nothing.
        put(in, box, QString(length, QChar(u'あ')));
        QFETCH(QString, correct);
        // The correct text is set after put, so the "no answer" row can clear it while every box
        // stays filled.
        in.correct_text = correct;
        const QString found = input_problem(in);
        if (problem.isEmpty()) {
            QCOMPARE(found, QString());
        } else {
            QVERIFY2(found.contains(problem), qPrintable(found));
            // Each reported problem ends in two spaces. The markup test expects exactly problem +
            // "  ".
            QVERIFY(found.endsWith("  "));
        }
    }

    // An underline never closed is refused in the question and in its explanation alike.
    void unclosed_markup_is_refused_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        // Only an opening bracket left unclosed is refused. A stray closing bracket passes, and
        // the source box (8) is not checked for markup.
        QTest::newRow("question closed") << 0 << "[下線]と(ア)" << "";
        QTest::newRow("question open") << 0 << "[下線と(ア)" << "問題文の下線の \"[\" が \"]\" で閉じられていません";
        QTest::newRow("explanation closed") << 7 << "理由は[これ]" << "";
        QTest::newRow("explanation open") << 7 << "理由は[これ" << "解説の下線の \"[\" が \"]\" で閉じられていません";
        QTest::newRow("stray closing bracket") << 7 << "理由は]これ" << "";
        QTest::newRow("source is plain text") << 8 << "[規則" << "";
    }
    void unclosed_markup_is_refused() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        EditorInput in = filled_input();
        put(in, box, text);
        QCOMPARE(input_problem(in), problem.isEmpty() ? QString() : problem + "  ");
    }

    void record_values_in_order() {
        namespace f = data::field;
        // The record is a list of field-name and value pairs in a fixed order. The five choices
        // are keyed "1" to "5".
        const auto values = record_values(filled_input());
        QStringList fields;
        for (const auto& [field, value] : values) {
            fields << field;
        }
        QCOMPARE(fields, (QStringList{f::question, "1", "2", "3", "4", "5", f::example_number, f::number, f::correct,
                                      f::fixed_pitch, f::explanation, f::source}));
        // No explanation is written as none; one given is written as typed.
        QVERIFY(values[10].second.isNull() && values[11].second.isNull());
        // A multi-line explanation with markup is expected back unchanged, with nothing stripped.
        EditorInput explained = filled_input();
        explained.explanation = "理由\n[下線]";
        explained.source = "規則";
        QCOMPARE(record_values(explained)[10].second.toString(), explained.explanation);
        QCOMPARE(record_values(explained)[11].second.toString(), QString("規則"));
        QCOMPARE(values[0].second.toString(), QString("問題"));
        QCOMPARE(values[5].second.toString(), QString("五"));
        QCOMPARE(values[6].second.toString(), QString("101"));
        // Caption "7" becomes the integer 7 and correct text "3" becomes 3, while fixed_pitch is
        // written as a bool.
        QCOMPARE(values[7].second.toLongLong(), qint64(7));
        QCOMPARE(values[8].second.toInt(), 3);
        QCOMPARE(values[9].second.toBool(), true);
        // An empty number caption gives a null value at index 7 and not 0.
        EditorInput without_number = filled_input();
        without_number.number_caption.clear();
        QVERIFY(record_values(without_number)[7].second.isNull());
    }

    // An input method left in kana mode types full-width digits and letters; the example number
    // is written in ASCII, so that it sorts and prints like any other.
    void example_number_is_written_in_ascii_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // Full-width digits and Latin letters become ASCII. Other characters such as 例 and the
        // full-width dash are kept. The "whole alphabet ends" row checks both ends of both letter
        // ranges.
        QTest::newRow("ascii") << "105" << "105";
        QTest::newRow("full-width digits") << "１０５" << "105";
        QTest::newRow("mixed") << "1０5" << "105";
        QTest::newRow("all ten digits") << "０１２３４５６７８９" << "0123456789";
        QTest::newRow("full-width letters") << "Ａ１２ｂ" << "A12b";
        QTest::newRow("whole alphabet ends") << "ＡＺａｚ" << "AZaz";
        QTest::newRow("other text kept") << "例１－２" << "例1－2";
    }
    void example_number_is_written_in_ascii() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        EditorInput in = filled_input();
        in.txt[6] = typed;
        // Typed full-width text must pass every input check before anything is written.
        QCOMPARE(input_problem(in), QString());
        const auto values = record_values(in);
        QCOMPARE(values[6].first, data::field::example_number);
        QCOMPARE(values[6].second.toString(), written);
        // The other boxes are Japanese text and keep their full-width digits.
        in.txt[0] = "第１問";
        in.txt[1] = "１０ kt";
        QCOMPARE(record_values(in)[0].second.toString(), QString("第１問"));
        QCOMPARE(record_values(in)[1].second.toString(), QString("１０ kt"));
    }

    void dropped_files_data() {
        // Words name what is dropped. "small" and "big" are .jpg files of 13 and 101 bytes, "web"
        // is an https URL, "missing" is a path never created, "folder" is a directory and "pipe"
        // is a FIFO.
        QTest::addColumn<QString>("drop");  // what is dropped (see below)
        QTest::addColumn<int>("problem");
        QTest::addColumn<QByteArray>("bytes");
        // DropProblem is stored as an int so that it fits an ordinary int column.
        const auto p = [](DropProblem d) { return int(d); };
        QTest::newRow("a file") << "small" << p(DropProblem::none) << QByteArray("picture bytes");
        // Only the first URL is read, so "small big" succeeds even though big.jpg is over the
        // limit.
        QTest::newRow("two files, the first counts") << "small big" << p(DropProblem::none)
                                                     << QByteArray("picture bytes");
        QTest::newRow("nothing") << "" << p(DropProblem::no_file) << QByteArray();
        // A non-local URL and a missing file both count as no file, while a folder or pipe exists
        // but is reported unreadable.
        QTest::newRow("a web address") << "web" << p(DropProblem::no_file) << QByteArray();
        QTest::newRow("a missing file") << "missing" << p(DropProblem::no_file) << QByteArray();
        QTest::newRow("a folder") << "folder" << p(DropProblem::unreadable) << QByteArray();
        QTest::newRow("a pipe") << "pipe" << p(DropProblem::unreadable) << QByteArray();
        QTest::newRow("too large") << "big" << p(DropProblem::too_large) << QByteArray();
    }
    void dropped_files() {
        QFETCH(QString, drop);
        QTemporaryDir dir;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("small.jpg", "picture bytes");
        // 101 bytes is one byte over the 100-byte limit passed to read_dropped_file below.
        write("big.jpg", QByteArray(101, 'x'));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // Creates a named pipe with mode 0600, and mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        QList<QUrl> urls;
        // SkipEmptyParts makes the "nothing" row produce an empty URL list.
        for (const QString& word : drop.split(' ', Qt::SkipEmptyParts)) {
            if (word == "web") {
                urls << QUrl("https://example.com/figure.jpg");
            } else if (word == "small" || word == "big") {
                urls << QUrl::fromLocalFile(dir.filePath(word + ".jpg"));
            } else {
                urls << QUrl::fromLocalFile(dir.filePath(word));
            }
        }
        // 100 is the size limit in bytes for this test, and big.jpg's 101 bytes exceed it.
        const DroppedFile read = read_dropped_file(urls, 100);
        QTEST(int(read.problem), "problem");
        QTEST(read.bytes, "bytes");
    }
};

QTEST_GUILESS_MAIN(TestEditorRules)
#include "test_editor_rules.moc"
