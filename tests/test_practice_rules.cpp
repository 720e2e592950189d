// The practice rules that need no window: mark-up, the random draw, row shuffle, progress text,
// success rate and the clock.
#include <QtTest>
#include <random>
#include <set>

#include "core/common/answer_key.h"
#include "core/common/elapsed_clock.h"
#include "core/common/markup.h"
#include "core/common/progress.h"
#include "core/common/question_draw.h"
#include "core/practice/run_marks.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "support/program_folder.h"
#include "support/seeded_random.h"

using namespace practice;

using testing_support::SeededRandom;

namespace {
// Always the same fraction: the worst case for a draw that retries.
class StuckRandom : public RandomSource {
public:
    // Every call to fraction() hands back the same value. With a value just under 1, any draw that
    // scales the fraction onto a range lands on the top slot each time, so the tests below show
    // the draw and the shuffle still end and still give distinct results.
    explicit StuckRandom(double f) : f_(f) {}
    double fraction() override { return f_; }

private:
    // The fraction given at construction, returned unchanged.
    double f_;
};
}  // namespace

using Spans = QVector<TextSpan>;
// Registers the span vector with Qt's meta-type system so QTest::addColumn<Spans> and QFETCH can
// carry expected spans through the data tables below.
Q_DECLARE_METATYPE(Spans)

class TestPracticeRules : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the stored source, the text the user sees, whether the underline pass is
    // used, and the expected blank and underline spans as {start, length} in the shown text. For
    // example, in "(ア)と(イ)" the first marker fills 0..2, と sits at 3 and the second marker starts
    // at 4, giving {0, 3} and {4, 3}.
    void markup_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("underline_pass");
        QTest::addColumn<Spans>("blanks");
        QTest::addColumn<Spans>("underlines");
        QTest::newRow("plain") << "ただの文" << "ただの文" << false << Spans{} << Spans{};
        QTest::newRow("blank") << "(ア)と(イ)" << "(ア)と(イ)" << false << Spans{{0, 3}, {4, 3}} << Spans{};
        // Adjacent markers get separate spans, each three characters long, at 0, 3, 6 and 9.
        QTest::newRow("iroha series") << "(ロ)(ハ)(ニ)(ホ)" << "(ロ)(ハ)(ニ)(ホ)" << false
                                      << Spans{{0, 3}, {3, 3}, {6, 3}, {9, 3}} << Spans{};
        // Full-width parentheses are not taken as a marker.
        QTest::newRow("full-width parentheses") << "（ア）" << "（ア）" << false << Spans{} << Spans{};
        // A katakana outside the ones the other rows use is not taken as a marker either.
        QTest::newRow("other katakana") << "(カ)" << "(カ)" << false << Spans{} << Spans{};
        QTest::newRow("marker at the end") << "末尾(オ)" << "末尾(オ)" << false << Spans{{2, 3}} << Spans{};
        // Without its closing parenthesis the marker stays plain text.
        QTest::newRow("unfinished marker") << "末尾(ア" << "末尾(ア" << false << Spans{} << Spans{};
        // The brackets are removed from the shown text and the spans count without them. "g" sits
        // at index 9 in the source but at 6 once three brackets before it are gone.
        QTest::newRow("passages") << "ab[cd]ef[g]" << "abcdefg" << true << Spans{} << Spans{{2, 2}, {6, 1}};
        // Once brackets are present, the underline pass replaces the blank pass, so (イ) gets no
        // blank. "下線" starts at 4 in "(イ)は下線".
        QTest::newRow("brackets switch off blanks") << "(イ)は[下線]" << "(イ)は下線" << true << Spans{}
                                                    << Spans{{4, 2}};
        // A ] without an opening [ is kept as text and does not start the underline pass, so the
        // marker after it is still found at 3.
        QTest::newRow("lone ] is text") << "a]b(ア)" << "a]b(ア)" << false << Spans{{3, 3}} << Spans{};
        QTest::newRow("LF before passage") << "一\n[二三]" << "一\n二三" << true << Spans{} << Spans{{2, 2}};
        // CR LF is shown as a single LF, so the passage starts at 2, not 3.
        QTest::newRow("CRLF before passage") << "一\r\n[二三]四" << "一\n二三四" << true << Spans{} << Spans{{2, 2}};
        // A passage may span a line break. The span {1, 3} covers a, the LF and b.
        QTest::newRow("break inside passage") << "x[a\r\nb]y" << "xa\nby" << true << Spans{} << Spans{{1, 3}};
        // After the CR is dropped, the marker starts at 1.
        QTest::newRow("CRLF before marker") << "\r\n(ウ)" << "\n(ウ)" << false << Spans{{1, 3}} << Spans{};
        // Malformed brackets: nothing outside the brackets the user wrote is emphasised.
        QTest::newRow("unclosed") << "ab[cd" << "abcd" << true << Spans{} << Spans{};
        // An empty pair gives no zero-length span, as the bounds check in markup() requires.
        QTest::newRow("empty pair") << "a[]b" << "ab" << true << Spans{} << Spans{};
        QTest::newRow("empty pair then passage") << "a[]b[c]d" << "abcd" << true << Spans{} << Spans{{2, 1}};
        // The inner brackets are dropped and one span runs from the outer [ to the outer ],
        // covering "abc" at {1, 3}.
        QTest::newRow("nested") << "x[a[b]c]y" << "xabcy" << true << Spans{} << Spans{{1, 3}};
        // The stray ] stays as text, so the pair's "z" lands at 3 in "x]yz".
        QTest::newRow("stray ] before pair") << "x]y[z]" << "x]yz" << true << Spans{} << Spans{{3, 1}};
        // Only the pair that closes ([b]) is underlined. The unclosed outer [ is dropped and
        // underlines nothing.
        QTest::newRow("unclosed outer") << "[a[b]c" << "abc" << true << Spans{} << Spans{{1, 1}};
        // The first ] closes the pair and the second one stays as a visible character.
        QTest::newRow("closing twice") << "[a]]b" << "a]b" << true << Spans{} << Spans{{0, 1}};
    }
    // Compares every field of the rendered result, then checks that every span has a positive
    // length and lies inside the shown text.
    void markup() {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        QFETCH(bool, underline_pass);
        QFETCH(Spans, blanks);
        QFETCH(Spans, underlines);
        const RenderedText r = render_markup(source);
        QCOMPARE(r.text, shown);
        QCOMPARE(r.underline_pass, underline_pass);
        QCOMPARE(r.blanks, blanks);
        QCOMPARE(r.underlines, underlines);
        // The underline and blank spans are joined so that one loop checks the bounds of both.
        for (const TextSpan& s : r.underlines + r.blanks) {
            QVERIFY(s.start >= 0 && s.length > 0 && s.start + s.length <= r.text.size());
        }
    }

    // Reads the underlined characters back from the shown text. A CR LF inside a passage must come
    // out as LF, and the characters must be exactly the bracketed ones.
    void underlined_characters_are_the_bracketed_ones() {
        const QString source = "前文\r\n[第一の\r\n下線]と、\n[第二]。";
        const RenderedText r = render_markup(source);
        QStringList underlined;
        for (const TextSpan& s : r.underlines) {
            underlined << r.text.mid(s.start, s.length);
        }
        QCOMPARE(underlined, (QStringList{"第一の\n下線", "第二"}));
    }

    // Sizes from a single position up to one above 999, each drawn to the end.
    void draw_gives_every_position_once_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("typical") << 22;
        QTest::newRow("999") << 999;
        QTest::newRow("over 999") << 1500;
    }
    void draw_gives_every_position_once() {
        QFETCH(int, count);
        // Each size runs once with a seeded source and once with a source stuck near 1. Both must
        // give every position exactly once, then report exhausted and return -1.
        for (RandomSource* random : std::initializer_list<RandomSource*>{new SeededRandom(7), new StuckRandom(0.9999999)}) {
            QuestionDraw draw;
            draw.reset(count);
            std::set<int> seen;
            for (int i = 0; i < count; ++i) {
                const int p = draw.draw(*random);
                QVERIFY(p >= 0 && p < count);
                QVERIFY(draw.drawn(p));
                // std::set::insert returns false in .second when the position was already there.
                QVERIFY2(seen.insert(p).second, "a position came twice");
            }
            QVERIFY(draw.exhausted());
            QCOMPARE(draw.draw(*random), -1);
            delete random;
        }
    }

    // Two sources from make_system_random drawing 50 positions each must give different orders.
    // With 50 positions, two independently seeded sources agreeing on the whole order is not
    // expected.
    void draw_orders_differ_between_runs() {
        auto order = [](RandomSource& random) {
            QuestionDraw draw;
            draw.reset(50);
            QList<int> out;
            while (!draw.exhausted()) {
                out << draw.draw(random);
            }
            return out;
        };
        auto first = make_system_random();
        auto second = make_system_random();
        QVERIFY(order(*first) != order(*second));
    }

    // With 10 positions and 20000 passes, each position should come first about 2000 times and
    // last about 2000 times. The tolerance is passes / 50 = 400, so each count must lie strictly
    // between 1600 and 2400.
    void draw_is_even_for_every_remaining_position() {
        // Which of ten positions comes first, and which comes last, over many passes.
        SeededRandom random(11);
        std::vector<int> first(10, 0);
        std::vector<int> last(10, 0);
        const int passes = 20000;
        for (int n = 0; n < passes; ++n) {
            QuestionDraw draw;
            draw.reset(10);
            // The first draw of each pass is counted here.
            first[size_t(draw.draw(random))]++;
            int p = -1;
            while (!draw.exhausted()) {
                // The loop ends with p holding the last position drawn, which is counted as last.
                p = draw.draw(random);
            }
            last[size_t(p)]++;
        }
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(std::abs(first[size_t(i)] - passes / 10) < passes / 50, qPrintable(QString::number(first[size_t(i)])));
            QVERIFY2(std::abs(last[size_t(i)] - passes / 10) < passes / 50, qPrintable(QString::number(last[size_t(i)])));
        }
    }

    // shuffle_rows(n, …) is read at indices 1..n, which must hold a permutation of 1..n. Over 5000
    // shuffles of five, all 5! = 120 orders must appear.
    void shuffle_places_every_choice_in_its_own_row() {
        SeededRandom random(3);
        std::set<std::vector<int>> arrangements;
        for (int n = 0; n < 5000; ++n) {
            const std::vector<int> five = shuffle_rows(5, random);
            QCOMPARE(std::set<int>(five.begin() + 1, five.end()), (std::set<int>{1, 2, 3, 4, 5}));
            arrangements.insert(five);
            const std::vector<int> four = shuffle_rows(4, random);
            // Index 5 holds 0 when there are only four choices.
            QCOMPARE(four[5], 0);  // no fifth choice, no fifth row
            QCOMPARE(std::set<int>(four.begin() + 1, four.begin() + 5), (std::set<int>{1, 2, 3, 4}));
        }
        QCOMPARE(int(arrangements.size()), 120);  // every arrangement of five can come up
        // Even a source stuck near 1 must yield five distinct values.
        StuckRandom stuck(0.999999);
        const std::vector<int> stuck_rows = shuffle_rows(5, stuck);
        QCOMPARE(std::set<int>(stuck_rows.begin() + 1, stuck_rows.end()).size(), size_t(5));
    }

    // The progress is the current position and the total, joined by a slash, with no padding.
    void progress_text() {
        QCOMPARE(practice::progress_text(1, 22), QString("1/22"));
        QCOMPARE(practice::progress_text(10, 10), QString("10/10"));
    }

    // A stored key counts only if it is a whole number from 1 to the number of choices. A real 2.0
    // and the text " 4" with a leading blank are accepted. 2.5, 0, 6, -1, non-digit text, an empty
    // string and a null value all give 0.
    void reading_the_answer_key_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("choices");
        QTest::addColumn<int>("key");  // 0: the question cannot be answered
        QTest::newRow("number") << QVariant(qint64(3)) << 5 << 3;
        QTest::newRow("1 of 5") << QVariant(qint64(1)) << 5 << 1;
        QTest::newRow("5 of 5") << QVariant(qint64(5)) << 5 << 5;
        // 5 is valid for five choices but not for four.
        QTest::newRow("5 of 4") << QVariant(qint64(5)) << 4 << 0;
        QTest::newRow("0") << QVariant(qint64(0)) << 5 << 0;
        QTest::newRow("6") << QVariant(qint64(6)) << 5 << 0;
        QTest::newRow("-1") << QVariant(qint64(-1)) << 5 << 0;
        QTest::newRow("real") << QVariant(2.0) << 5 << 2;
        QTest::newRow("2.5") << QVariant(2.5) << 5 << 0;
        QTest::newRow("digit as text") << QVariant(QString("3")) << 5 << 3;
        QTest::newRow("digit with blanks") << QVariant(QString(" 4")) << 4 << 4;
        QTest::newRow("text") << QVariant(QString("三")) << 5 << 0;
        QTest::newRow("empty") << QVariant(QString()) << 5 << 0;
        QTest::newRow("null") << QVariant() << 5 << 0;
    }
    void reading_the_answer_key() {
        QFETCH(QVariant, stored);
        QFETCH(int, choices);
        QFETCH(int, key);
        QCOMPARE(answer_key(stored, choices), key);
    }

    // The limit applies to the rendered text. Spans are clipped to it, and spans wholly past it
    // are dropped. For "ab(ア)cd" cut at 3 the blank {2, 3} becomes {2, 1}. For "a[bcde]f",
    // rendered "abcdef", the underline {1, 4} becomes {1, 2}.
    void cutting_a_text_too_long_to_show_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");  // before the note; the whole text when not cut
        QTest::addColumn<QList<int>>("spans");  // start, length of each blank or underline
        // The rendered text is exactly 6 characters long, so a limit of 6 leaves it whole and adds
        // no note.
        QTest::newRow("within") << "ab(ア)c" << 6 << "ab(ア)c" << QList<int>{2, 3};
        QTest::newRow("blank cut in two") << "ab(ア)cd" << 3 << "ab(" << QList<int>{2, 1};
        QTest::newRow("blank after the cut") << "abcd(ア)" << 3 << "abc" << QList<int>{};
        QTest::newRow("underline cut") << "a[bcde]f" << 3 << "abc" << QList<int>{1, 2};
    }
    void cutting_a_text_too_long_to_show() {
        QFETCH(QString, source);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QFETCH(QList<int>, spans);
        const RenderedText cut = cut_to_length(render_markup(source), limit);
        // The note is expected only when the rendered text is longer than the limit.
        const bool was_cut = render_markup(source).text.size() > limit;
        QCOMPARE(cut.text, was_cut ? shown + cut_text_note : shown);
        QList<int> found;
        // The spans come from whichever pass the text uses, flattened into start, length pairs.
        for (const TextSpan& s : cut.underline_pass ? cut.underlines : cut.blanks) {
            found << s.start << s.length;
        }
        QCOMPARE(found, spans);
    }

    // The cut starts just past max_choice_length. A choice of exactly that length is shown whole,
    // and one more character brings the cut and the note. 1 << 20 is 1,048,576 characters.
    void cutting_a_choice_too_long_to_show_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("as long as the editor allows") << max_choice_length << false;
        QTest::newRow("one more") << max_choice_length + 1 << true;
        QTest::newRow("a megabyte") << (1 << 20) << true;
    }
    void cutting_a_choice_too_long_to_show() {
        QFETCH(int, length);
        QFETCH(bool, cut);
        // A length of 0 gives an empty choice, which must come back unchanged.
        const QString choice = QString("選").repeated(length);
        QCOMPARE(cut_choice(choice), cut ? choice.left(max_choice_length) + cut_choice_note : choice);
    }

    // All three modes clear the check flag. wrong_only keeps the skip flag. wrong_and_skipped
    // clears it too. renumber_and_clear also renumbers 1, 2, 4, 7 to 1, 2, 3, 4.
    void resetting_marks_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<bool>("skip_kept");
        QTest::newRow("redo pass") << int(MarkReset::wrong_only) << QList<int>{1, 2, 4, 7} << true;
        QTest::newRow("new run") << int(MarkReset::wrong_and_skipped) << QList<int>{1, 2, 4, 7} << false;
        QTest::newRow("chosen from the menu") << int(MarkReset::renumber_and_clear) << QList<int>{1, 2, 3, 4}
                                              << false;
    }
    void resetting_marks() {
        QFETCH(int, how);
        QFETCH(QList<int>, numbers);
        QFETCH(bool, skip_kept);
        // The first subject gets questions numbered with gaps, so renumbering shows up in the
        // stored numbers.
        auto bank = testing_support::sample_bank(0);
        for (int n : {1, 2, 4, 7}) {
            bank[0].questions.push_back(testing_support::sample_question(n));
        }
        testing_support::ProgramFolder folder(bank);
        auto c = data::Connection::open(folder.database(), testing_support::test_password);
        // Both flags are set on every row first, so anything left set afterwards was kept by the
        // reset.
        c->exec("update " + data::quoted(bank[0].table_name) + " set チェック = 1, スキップ = 1");
        auto rs = data::open_recordset(*c, bank[0].table_name);
        reset_marks(*c, *rs, MarkReset(how));

        // The rows are read back through a second connection opened on the same database file.
        auto fresh = data::open_recordset(*data::Connection::open(folder.database(), testing_support::test_password),
                                          bank[0].table_name);
        QList<int> stored;
        for (fresh->move_first(); !fresh->eof(); fresh->move_next()) {
            stored << fresh->value(data::field::number).toInt();
            QVERIFY(!fresh->flag(data::field::check));
            QCOMPARE(fresh->flag(data::field::skip), skip_kept);
        }
        QCOMPARE(stored, numbers);
    }

    // The rate is a whole percentage rounded half upward. 2 of 3 is 66.67, giving 67. 1 of 8 is
    // 12.5, giving 13. 1 of 3 is 33.3, giving 33.
    void success_rate_data() {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("rate");
        QTest::newRow("7 of 10") << 7 << 10 << 70;
        QTest::newRow("10 of 10") << 10 << 10 << 100;
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        QTest::newRow("1 of 8, half upwards") << 1 << 8 << 13;
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("none") << 0 << 4 << 0;
    }
    void success_rate() {
        QFETCH(int, correct);
        QFETCH(int, total);
        QFETCH(int, rate);
        QCOMPARE(practice::success_rate(correct, total), rate);
    }

    // Seconds become hours, minutes and seconds, each two digits. 3909 = 3600 + 5·60 + 9 gives
    // 01:05:09. 359999 = 99·3600 + 59·60 + 59 gives 99:59:59.
    void elapsed_text_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00:00";
        QTest::newRow("59 s") << qint64(59) << "00:00:59";
        QTest::newRow("60 s") << qint64(60) << "00:01:00";
        QTest::newRow("3599 s") << qint64(3599) << "00:59:59";
        QTest::newRow("3600 s") << qint64(3600) << "01:00:00";
        QTest::newRow("1:05:09") << qint64(3909) << "01:05:09";
        QTest::newRow("99:59:59") << qint64(359999) << "99:59:59";
    }
    void elapsed_text() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(practice::elapsed_text(seconds), text);
    }

    // tick returns true only when the text differs from the one seen before, and each change adds
    // one second whatever the gap. From 10:00:00, the changes to 10:00:01, 23:59:59 and 00:00:00
    // make 3.
    void clock_counts_observed_changes_of_the_second() {
        ElapsedClock clock;
        clock.start("10:00:00");
        QVERIFY(!clock.tick("10:00:00"));
        QVERIFY(clock.tick("10:00:01"));
        QVERIFY(clock.tick("23:59:59"));  // a jump of the system time is one second
        QVERIFY(clock.tick("00:00:00"));
        QCOMPARE(clock.elapsed(), qint64(3));
        // Each field is padded to two digits.
        QCOMPARE(time_of_day_text(QTime(9, 5, 7)), QString("09:05:07"));
    }

    // The clock only compares texts, so alternating "a" and "b" makes every tick a change. After
    // 359999 changes time is not up. The next one reaches 360000 seconds, which is 100 hours, and
    // time_is_up turns true.
    void clock_stops_at_one_hundred_hours() {
        ElapsedClock clock;
        clock.start("a");
        QString now = "a";
        for (qint64 s = 0; s < 359999; ++s) {
            now = now == "a" ? "b" : "a";
            clock.tick(now);
        }
        QVERIFY(!clock.time_is_up());
        clock.tick(now == "a" ? "b" : "a");
        QCOMPARE(clock.elapsed(), qint64(360000));
        QVERIFY(clock.time_is_up());
    }
};

// Runs the tests with a QCoreApplication, since none of them opens a window.
QTEST_GUILESS_MAIN(TestPracticeRules)
#include "test_practice_rules.moc"
