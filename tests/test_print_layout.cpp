// The printout's rules without a printer: its texts, the paragraphs and the line breaker, the
// positions and fonts of every line, page breaks, and the walk over a question set.
#include <QtTest>

#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/print/print_job.h"
#include "core/print/print_text.h"
#include "support/program_folder.h"

using print::PrintFont;
namespace geometry = print::geometry;

namespace {

const QString proportional = QStringLiteral("ＭＳ Ｐゴシック");
const QString fixed_pitch = QStringLiteral("ＭＳ ゴシック");

struct Drawn {
    int page;
    double x;
    double y;
    QString text;
    PrintFont font;
};

// A printer whose characters have simple widths: ASCII 110 twips at 11 points, anything else
// 220, both in proportion to the size; a line moves 25 twips per point.
class FakeSurface : public print::PrintSurface {
public:
    double width = 11906;  // A4
    double height = 16838;
    int page = 1;
    int fail_at_page = 0;  // new_page fails when it would start this page
    QList<Drawn> drawn;

    static double char_width(QChar c, const PrintFont& font) {
        return (c.unicode() < 0x80 ? 110.0 : 220.0) * font.size / 11.0;
    }
    double page_width() const override { return width; }
    double page_height() const override { return height; }
    double text_width(const QString& text, const PrintFont& font) override {
        double w = 0;
        for (QChar c : text) {
            w += char_width(c, font);
        }
        return w;
    }
    double line_height(const PrintFont& font) override { return font.size * 25; }
    void draw_text(double x, double y, const QString& text, const PrintFont& font) override {
        drawn.append({page, x, y, text, font});
    }
    void new_page() override {
        if (fail_at_page == page + 1) {
            throw print::PrintError("paper jam");
        }
        ++page;
    }

    QList<Drawn> body() const {
        QList<Drawn> result;
        for (const Drawn& d : drawn) {
            if (!d.text.startsWith("Soranote  -  ")) {
                result.append(d);
            }
        }
        return result;
    }
    QList<Drawn> headers() const {
        QList<Drawn> result;
        for (const Drawn& d : drawn) {
            if (d.text.startsWith("Soranote  -  ")) {
                result.append(d);
            }
        }
        return result;
    }
};

const QDateTime fixed_now(QDate(2010, 7, 1), QTime(14, 5));

print::PrintQuestion question(const QString& text, QStringList choices = {"a", "b", "c", "d", "e"}) {
    print::PrintQuestion q;
    q.number = 7;
    q.question = text;
    for (int k = 0; k < 5; ++k) {
        q.choices[size_t(k)] = k < choices.size() ? QVariant(choices[k]) : QVariant();
    }
    q.example_number = 1234;
    q.correct = 3;
    return q;
}

// Lines of text made of `n` full-width characters, each different, so that a lost or repeated
// character shows.
QString kanji(int n, int offset = 0) {
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QChar(0x4E00 + offset + i);
    }
    return s;
}

}  // namespace

class TestPrintLayout : public QObject {
    Q_OBJECT

private slots:
    void print_modes_data() {
        QTest::addColumn<bool>("whole_set");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("mode");
        QTest::newRow("this question") << false << false << 1;
        QTest::newRow("this question with answers") << false << true << 2;
        QTest::newRow("the subject") << true << false << 3;
        QTest::newRow("the subject with answers") << true << true << 4;
    }
    void print_modes() {
        QFETCH(bool, whole_set);
        QFETCH(bool, answers);
        QFETCH(int, mode);
        QCOMPARE(print::print_mode_for(whole_set, answers), mode);
        QCOMPARE(print::prints_whole_set(mode), whole_set);
        QCOMPARE(print::prints_answers(mode), answers);
    }

    void header_text_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("page");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one-digit month and day")
            << "航空法規" << 1 << fixed_now << "Soranote  -  航空法規  -  page 1  (07-01-2010  14:05)";
        QTest::newRow("afternoon, page 12")
            << "空中航法" << 12 << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
            << "Soranote  -  空中航法  -  page 12  (12-31-2024  23:59)";
        QTest::newRow("midnight") << "航空工学" << 3 << QDateTime(QDate(2009, 1, 9), QTime(0, 0))
                                  << "Soranote  -  航空工学  -  page 3  (01-09-2009  00:00)";
    }
    void header_text() {
        QFETCH(QString, subject);
        QFETCH(int, page);
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        QCOMPARE(print::header_text(subject, page, when), expected);
    }

    // A null expected text: there is no answer line, as 例題番号 is not a number.
    void answer_line_data() {
        QTest::addColumn<QVariant>("example_number");
        QTest::addColumn<QVariant>("correct");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numbers") << QVariant(1234) << QVariant(3) << "（例題番号：1234　正解：3）";
        QTest::newRow("number stored as text")
            << QVariant(" 0105 ") << QVariant("2") << "（例題番号：105　正解：2）";
        QTest::newRow("whole real") << QVariant(88.0) << QVariant(1) << "（例題番号：88　正解：1）";
        QTest::newRow("fraction") << QVariant(12.5) << QVariant(4) << "（例題番号：12.5　正解：4）";
        QTest::newRow("not a number") << QVariant("A-12") << QVariant(5) << QString();
        QTest::newRow("empty text") << QVariant("") << QVariant(5) << QString();
        QTest::newRow("no value") << QVariant() << QVariant(2) << QString();
        QTest::newRow("not finite") << QVariant("inf") << QVariant(2) << QString();
    }
    void answer_line() {
        QFETCH(QVariant, example_number);
        QFETCH(QVariant, correct);
        QFETCH(QString, expected);
        const std::optional<QString> line = print::answer_line_text(example_number, correct);
        QCOMPARE(line.has_value(), !expected.isNull());
        if (line) {
            QCOMPARE(*line, expected);
        }
    }

    // A 例題番号 that is not a number stops a job with answers before anything of that question
    // is printed, with a message naming the question; without answers it is not read at all.
    void an_example_number_that_is_not_a_number_stops_the_job() {
        auto bank = testing_support::sample_bank(4);
        for (data::BankSubject& subject : bank) {
            subject.questions[2].example_number = "A-12";
        }
        testing_support::ProgramFolder folder(bank);
        auto connection = data::Connection::open(folder.database(), testing_support::test_password);
        auto rs = data::open_recordset(*connection, data::table::law);
        rs->move_to(1);
        for (int mode : {2, 4}) {
            FakeSurface surface;
            try {
                print::print_question_set(*rs, mode, "航空法規", surface, [] { return fixed_now; });
                QVERIFY2(mode == 2, "the whole set printed");
            } catch (const print::PrintError& e) {
                QCOMPARE(mode, 4);
                QCOMPARE(e.message(), QString("問題 3 の例題番号「A-12」が数値ではないため、印刷を中止しました  "));
                QVERIFY(surface.body().last().text.startsWith("（例題番号：102"));
            }
            QCOMPARE(rs->position(), 1);
        }
        FakeSurface surface;
        print::print_question_set(*rs, 3, "航空法規", surface, [] { return fixed_now; });
        QVERIFY(surface.body().last().text.startsWith("5. 選択肢 4-5"));

        // The same stop is found before a job starts, from any record.
        for (int mode : {1, 2, 3}) {
            print::check_answer_lines(*rs, mode);
        }
        QVERIFY_THROWS_EXCEPTION(print::PrintError, print::check_answer_lines(*rs, 4));
        QCOMPARE(rs->position(), 1);
        rs->move_to(2);
        QVERIFY_THROWS_EXCEPTION(print::PrintError, print::check_answer_lines(*rs, 2));
        print::check_answer_lines(*rs, 1);
        QCOMPARE(rs->position(), 2);
    }

    void block_texts() {
        QCOMPARE(print::question_block_text(12, "本文"), QString("【問題12】 本文"));
        QCOMPARE(print::question_block_text(3, QVariant()), QString("【問題3】 "));
        QCOMPARE(print::choice_block_text(4, "選択"), QString("4. 選択"));
        QCOMPARE(print::choice_block_text(3, QVariant()), QString("3. "));
    }

    void paragraphs_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one line") << "abc" << QStringList{"abc"};
        QTest::newRow("CR LF") << "ab\r\ncd" << QStringList{"ab", "cd"};
        QTest::newRow("CR") << "ab\rcd" << QStringList{"ab", "cd"};
        QTest::newRow("LF") << "ab\ncd" << QStringList{"ab", "cd"};
        QTest::newRow("blank line") << "ab\r\n\r\ncd" << QStringList{"ab", "", "cd"};
        QTest::newRow("LF CR is two breaks") << "ab\n\rcd" << QStringList{"ab", "", "cd"};
        QTest::newRow("break at the end") << "ab\n" << QStringList{"ab", ""};
        QTest::newRow("empty") << "" << QStringList{""};
    }
    void paragraphs() {
        QFETCH(QString, block);
        QFETCH(QStringList, expected);
        QCOMPARE(print::paragraphs(block), expected);
    }

    void line_length_data() {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("expected");
        // Every character 100 wide: the 11th joins a line of 10 (1000, not over 1000).
        QTest::newRow("limit reached exactly") << QString(30, 'x') << 1000.0 << 11;
        QTest::newRow("just under") << QString(30, 'x') << 999.0 << 10;
        QTest::newRow("everything fits") << QString(5, 'x') << 1000.0 << 5;
        QTest::newRow("one character") << QString("x") << 1000.0 << 1;
        QTest::newRow("page too narrow still makes progress") << QString(5, 'x') << -100.0 << 1;
        QTest::newRow("zero limit") << QString(5, 'x') << 0.0 << 1;
        // A character outside the BMP is one character, never split.
        QTest::newRow("surrogate pair kept whole")
            << (QString(2, 'x') + QString::fromUcs4(U"\U00020BB7") + "x") << 250.0 << 4;
    }
    void line_length() {
        QFETCH(QString, rest);
        QFETCH(double, limit);
        QFETCH(int, expected);
        QList<QString> measured;
        auto width = [&](const QString& s) {
            measured << s;
            return 100.0 * s.size();
        };
        QCOMPARE(int(print::line_length(rest, limit, width)), expected);
        // Each measurement is of the line built so far, growing one character at a time.
        for (const QString& m : measured) {
            QVERIFY(rest.startsWith(m));
        }
    }

    void header_position_and_font() {
        FakeSurface surface;
        print::PrintJob job(surface, "航空気象", [] { return fixed_now; });
        job.print_header();
        QCOMPARE(surface.drawn.size(), 1);
        const Drawn& h = surface.drawn[0];
        QCOMPARE(h.text, QString("Soranote  -  航空気象  -  page 1  (07-01-2010  14:05)"));
        QCOMPARE(h.font, (PrintFont{proportional, 8}));
        QCOMPARE(h.y, 100.0);
        QCOMPARE(h.x + surface.text_width(h.text, h.font) + 500,
                 surface.width);  // ends 500 from the right edge
        QCOMPARE(job.y(), 500.0);
    }

    // The layout of one question: where each line starts and in which font.
    void question_lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QStringList>("fonts");
        const QStringList five{"a", "b", "c", "d", "e"};
        const QString p = proportional;
        const QString f = fixed_pitch;
        QTest::newRow("five choices")
            << "本文" << five << false << false
            << QStringList{"【問題7】 本文", "1. a", "2. b", "3. c", "4. d", "5. e"}
            << QList<double>{800, 1300, 1300, 1300, 1300, 1300} << QStringList{p, p, p, p, p, p};
        QTest::newRow("empty fifth choice")
            << "本文" << QStringList{"a", "b", "c", "d", ""} << false << false
            << QStringList{"【問題7】 本文", "1. a", "2. b", "3. c", "4. d"}
            << QList<double>{800, 1300, 1300, 1300, 1300} << QStringList{p, p, p, p, p};
        QTest::newRow("fifth choice with no value")
            << "本文" << QStringList{"a", "b", "c", "d"} << false << false
            << QStringList{"【問題7】 本文", "1. a", "2. b", "3. c", "4. d"}
            << QList<double>{800, 1300, 1300, 1300, 1300} << QStringList{p, p, p, p, p};
        QTest::newRow("empty third choice prints its prefix")
            << "本文" << QStringList{"a", "b", "", "d", "e"} << false << false
            << QStringList{"【問題7】 本文", "1. a", "2. b", "3. ", "4. d", "5. e"}
            << QList<double>{800, 1300, 1300, 1300, 1300, 1300} << QStringList{p, p, p, p, p, p};
        QTest::newRow("fixed pitch choices, answers in proportional")
            << "本文" << five << true << true << QStringList{"【問題7】 本文",
                                                             "1. a",
                                                             "2. b",
                                                             "3. c",
                                                             "4. d",
                                                             "5. e",
                                                             "（例題番号：1234　正解：3）"}
            << QList<double>{800, 1300, 1300, 1300, 1300, 1300, 1300} << QStringList{p, f, f, f, f, f, p};
        QTest::newRow("paragraphs continue at 1900, blank lines take no room")
            << "一\n\n二\r\n三" << QStringList{"a", "b", "c", "d", ""} << false << false
            << QStringList{"【問題7】 一", "二", "三", "1. a", "2. b", "3. c", "4. d"}
            << QList<double>{800, 1900, 1900, 1300, 1300, 1300, 1300} << QStringList{p, p, p, p, p, p, p};
        QTest::newRow("long choice continues at 1650")
            << "本文" << QStringList{kanji(60), "b", "c", "d", ""} << false << false
            << QStringList{"【問題7】 本文", "1. " + kanji(44), kanji(16, 44), "2. b", "3. c", "4. d"}
            << QList<double>{800, 1300, 1650, 1300, 1300, 1300} << QStringList{p, p, p, p, p, p};
    }
    void question_lines() {
        QFETCH(QString, text);
        QFETCH(QStringList, choices);
        QFETCH(bool, fixed);
        QFETCH(bool, answers);
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, xs);
        QFETCH(QStringList, fonts);
        FakeSurface surface;
        print::PrintJob job(surface, "航空法規", [] { return fixed_now; });
        job.print_header();
        print::PrintQuestion q = question(text, choices);
        q.fixed_pitch = fixed;
        job.print_question(q, answers);
        const QList<Drawn> body = surface.body();
        QStringList got_texts;
        QList<double> got_xs;
        QStringList got_fonts;
        double y = 500;
        for (const Drawn& d : body) {
            got_texts << d.text;
            got_xs << d.x;
            got_fonts << d.font.name;
            QCOMPARE(d.font.size, 11.0);
            // Every line, the answer line too, stands 100 below where the last one ended.
            QCOMPARE(d.y, y + 100);
            y = d.y + 275;
        }
        QCOMPARE(got_texts, texts);
        QCOMPARE(got_xs, xs);
        QCOMPARE(got_fonts, fonts);
        QCOMPARE(job.y(), y + 500);  // the gap after a question
    }

    // The explanation and its source follow the answer line, indented like the choices, and are
    // never printed without the answers.
    void explanations_print_only_with_answers_data() {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QVariant>("explanation");
        QTest::addColumn<QVariant>("source");
        QTest::addColumn<QStringList>("after_choices");
        QTest::addColumn<QList<double>>("xs");
        const QString answer = "（例題番号：1234　正解：3）";
        QTest::newRow("with answers") << true << QVariant("理由は[下線]\n二行目") << QVariant("航空法第1条")
                                      << QStringList{answer, "【解説】 理由は[下線]", "二行目", "【根拠】 航空法第1条"}
                                      << QList<double>{1300, 1300, 1650, 1300};
        QTest::newRow("with answers, no source") << true << QVariant("理由") << QVariant()
                                                 << QStringList{answer, "【解説】 理由"} << QList<double>{1300, 1300};
        QTest::newRow("with answers, none") << true << QVariant() << QVariant() << QStringList{answer}
                                            << QList<double>{1300};
        QTest::newRow("without answers") << false << QVariant("理由") << QVariant("航空法第1条") << QStringList{}
                                         << QList<double>{};
        QTest::newRow("long explanation breaks at 1650")
            << true << QVariant(kanji(60)) << QVariant() << QStringList{answer, "【解説】 " + kanji(41), kanji(19, 41)}
            << QList<double>{1300, 1300, 1650};
    }
    void explanations_print_only_with_answers() {
        QFETCH(bool, answers);
        QFETCH(QVariant, explanation);
        QFETCH(QVariant, source);
        QFETCH(QStringList, after_choices);
        QFETCH(QList<double>, xs);
        FakeSurface surface;
        print::PrintJob job(surface, "航空法規", [] { return fixed_now; });
        job.print_header();
        print::PrintQuestion q = question("本文");
        q.explanation = explanation;
        q.source = source;
        job.print_question(q, answers);
        QList<Drawn> body = surface.body();
        QCOMPARE(body.mid(0, 6).size(), 6);
        QCOMPARE(body[5].text, QString("5. e"));
        QStringList got;
        QList<double> got_xs;
        for (const Drawn& d : body.mid(6)) {
            got << d.text;
            got_xs << d.x;
        }
        QCOMPARE(got, after_choices);
        QCOMPARE(got_xs, xs);
    }

    // Japanese text has no blanks: lines break by width alone, nothing is lost or repeated,
    // and every line but the last of a paragraph is full.
    void long_text_breaks_by_width_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("page_width");
        QTest::newRow("kanji, A4") << kanji(500) << 11906.0;
        QTest::newRow("mixed widths, A4") << (kanji(30) + QString(70, 'x') + kanji(90, 40)) << 11906.0;
        QTest::newRow("narrow page") << kanji(40) << 3000.0;
        QTest::newRow("page narrower than the margins") << kanji(5) << 2000.0;
    }
    void long_text_breaks_by_width() {
        QFETCH(QString, text);
        QFETCH(double, page_width);
        FakeSurface surface;
        surface.width = page_width;
        print::PrintJob job(surface, "航空法規", [] { return fixed_now; });
        job.print_header();
        job.print_question(question(text, {"a", "b", "c", "d", ""}), false);
        QList<Drawn> body;
        for (const Drawn& d : surface.body()) {
            if (d.x == 800 || d.x == 1900) {  // the question block; the choices stand at 1300 and 1650
                body << d;
            }
        }
        QString joined;
        const double limit = page_width - 2100;
        for (int i = 0; i < body.size(); ++i) {
            const Drawn& d = body[i];
            joined += d.text;
            QVERIFY(!d.text.isEmpty());
            QCOMPARE(d.x, i == 0 ? 800.0 : 1900.0);
            const QString all_but_last = d.text.left(d.text.size() - 1);
            QVERIFY(surface.text_width(all_but_last, d.font) <= limit || all_but_last.isEmpty());
            if (i + 1 < body.size()) {
                QVERIFY(surface.text_width(d.text, d.font) > limit);
            }
        }
        QCOMPARE(joined, "【問題7】 " + text);
    }

    // A new page starts only when the position is past the threshold before a body line.
    void page_break_threshold_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("pages");
        // Each line takes 100 + 275; after the header and two lines (question, choice 1) the
        // position is 500 + 2 * 375 = 1250. At that threshold choice 2 still goes on page 1
        // (then choices 3, 4 and the answer on page 2); one twip less and it opens page 2
        // (choices 2, 3), and choice 4 opens page 3 with the answer line after it.
        QTest::newRow("y exactly at the threshold: no break") << 2250.0 << 2;
        QTest::newRow("y one twip past it: break") << 2249.0 << 3;
    }
    void page_break_threshold() {
        QFETCH(double, height);
        QFETCH(int, pages);
        FakeSurface surface;
        surface.height = height;
        print::PrintJob job(surface, "航空法規", [] { return fixed_now; });
        job.print_header();
        job.print_question(question("本文", {"a", "b", "c", "d", ""}), true);
        QCOMPARE(job.page_number(), pages);
        QCOMPARE(surface.page, pages);
        const QList<Drawn> headers = surface.headers();
        QCOMPARE(headers.size(), pages);
        for (int i = 0; i < headers.size(); ++i) {
            QCOMPARE(headers[i].page, i + 1);
            QVERIFY(headers[i].text.contains(QString("  -  page %1  (").arg(i + 1)));
        }
        // The answer line never opens a page of its own.
        QCOMPARE(surface.body().last().page, pages);
        QVERIFY(surface.body().last().text.startsWith("（例題番号："));
    }

    // A header on a page that begins inside fixed-pitch choices takes their font, at size 8.
    void header_inside_fixed_choices() {
        FakeSurface surface;
        surface.height = 2200;  // two body lines a page
        print::PrintJob job(surface, "航空法規", [] { return fixed_now; });
        job.print_header();
        print::PrintQuestion q = question("本文");
        q.fixed_pitch = true;
        job.print_question(q, false);
        job.print_question(question("次"), false);
        const QList<Drawn> headers = surface.headers();
        QCOMPARE(headers[0].font, (PrintFont{proportional, 8}));
        QCOMPARE(headers[1].font, (PrintFont{fixed_pitch, 8}));  // page 2 begins with choice 2
        const QList<Drawn> body = surface.body();
        QCOMPARE(body[6].text, QString("【問題7】 次"));
        QCOMPARE(body[6].font, (PrintFont{proportional, 11}));
        // page 4 begins with the second question: its header is proportional again
        QCOMPARE(headers[3].font, (PrintFont{proportional, 8}));
        QCOMPARE(body[6].page, 4);
    }

    // The walk over a real question set: what is printed, in which order, and where the
    // cursor is left.
    void question_set_walk_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("this question") << 1 << 2 << QList<int>{3};
        QTest::newRow("this question, answers") << 2 << 0 << QList<int>{1};
        QTest::newRow("the subject") << 3 << 4 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("the subject, answers") << 4 << 5 << QList<int>{1, 2, 3, 4, 5, 6};
    }
    void question_set_walk() {
        QFETCH(int, mode);
        QFETCH(int, start);
        QFETCH(QList<int>, printed);
        auto bank = testing_support::sample_bank(6);
        for (auto& s : bank) {
            for (auto& q : s.questions) {
                q.explanation = "解説 " + QString::number(q.number);
            }
        }
        testing_support::ProgramFolder folder(bank);
        auto connection = data::Connection::open(folder.database(), testing_support::test_password);
        auto rs = data::open_recordset(*connection, data::table::navigation);
        rs->move_to(start);
        FakeSurface surface;
        surface.height = 5000;  // a few questions a page, so that the set spans pages
        const int pages = print::print_question_set(*rs, mode, "空中航法", surface, [] { return fixed_now; });
        QList<int> numbers;
        int answer_lines = 0;
        int explanations = 0;
        for (const Drawn& d : surface.body()) {
            if (d.text.startsWith("【問題")) {
                numbers << d.text.mid(3, d.text.indexOf("】") - 3).toInt();
                QCOMPARE(d.text, "【問題" + QString::number(numbers.last()) + "】 問題 " +
                                     QString::number(numbers.last()));
            }
            if (d.text.startsWith("（例題番号：")) {
                ++answer_lines;
                const int n = numbers.last();
                QCOMPARE(d.text, QString("（例題番号：%1　正解：%2）").arg(100 + n).arg(1 + n % 5));
            }
            if (d.text.startsWith("【解説】")) {
                ++explanations;
                QCOMPARE(d.text, "【解説】 解説 " + QString::number(numbers.last()));
            }
        }
        QCOMPARE(numbers, printed);
        QCOMPARE(answer_lines, print::prints_answers(mode) ? printed.size() : 0);
        QCOMPARE(explanations, answer_lines);  // each from its own record, only with the answers
        QCOMPARE(pages, surface.page);
        QCOMPARE(surface.headers().size(), pages);
        QVERIFY(surface.headers()[0].text.contains("空中航法"));
        QCOMPARE(rs->position(), start);
    }

    void nothing_to_print_without_a_current_record() {
        testing_support::ProgramFolder folder(testing_support::sample_bank(2));
        auto connection = data::Connection::open(folder.database(), testing_support::test_password);
        auto rs = data::open_recordset(*connection, data::table::law);
        rs->move_last();
        rs->move_next();
        QVERIFY(!print::has_something_to_print(*rs, 1));
        QVERIFY(print::has_something_to_print(*rs, 3));
        FakeSurface surface;
        QVERIFY_THROWS_EXCEPTION(print::PrintError, print::print_question_set(*rs, 2, "航空法規", surface,
                                                                              [] { return fixed_now; }));
        QVERIFY(surface.drawn.isEmpty());
        // The whole set prints from the first record all the same, and the cursor stays at the end.
        print::print_question_set(*rs, 3, "航空法規", surface, [] { return fixed_now; });
        QCOMPARE(surface.body().first().text, QString("【問題1】 問題 1"));
        QVERIFY(rs->eof());
    }

    // A guess at the line's length (the caller's sum of its characters' widths) finds the same
    // break whether it is right or wrong; a right one costs two measurements, or one when the
    // whole rest fits. Every character 100 wide, limit 1000: the 11th character breaks.
    void line_length_with_a_guess_data() {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("guess");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("most_measurements");
        const QString thirty(30, 'x');
        QTest::newRow("right") << thirty << 1000.0 << 11 << 11 << 2;
        QTest::newRow("one short") << thirty << 1000.0 << 10 << 11 << 2;
        QTest::newRow("far short") << thirty << 1000.0 << 2 << 11 << 10;
        QTest::newRow("one long") << thirty << 1000.0 << 12 << 11 << 3;
        QTest::newRow("two long") << thirty << 1000.0 << 13 << 11 << 5;
        QTest::newRow("two short") << thirty << 1000.0 << 9 << 11 << 3;
        QTest::newRow("far long") << thirty << 1000.0 << 30 << 11 << 10;
        QTest::newRow("past the end") << thirty << 1000.0 << 99 << 11 << 10;
        QTest::newRow("first character") << thirty << 1000.0 << 1 << 11 << 10;
        QTest::newRow("all fits, right") << QString(5, 'x') << 1000.0 << 5 << 5 << 1;
        QTest::newRow("all fits, short") << QString(5, 'x') << 1000.0 << 3 << 5 << 3;
        QTest::newRow("too narrow, right") << QString(5, 'x') << -100.0 << 1 << 1 << 1;
        QTest::newRow("too narrow, long") << QString(5, 'x') << -100.0 << 4 << 1 << 4;
        QTest::newRow("surrogate pair kept whole")
            << (QString(2, 'x') + QString::fromUcs4(U"\U00020BB7") + "x") << 250.0 << 3 << 4 << 2;
    }
    void line_length_with_a_guess() {
        QFETCH(QString, rest);
        QFETCH(double, limit);
        QFETCH(int, guess);
        QFETCH(int, expected);
        QFETCH(int, most_measurements);
        QList<QString> measured;
        auto width = [&](const QString& s) {
            measured << s;
            return 100.0 * s.size();
        };
        QCOMPARE(int(print::line_length(rest, limit, width, guess)), expected);
        measured.clear();
        QCOMPARE(int(print::line_length(rest, limit, width)), expected);  // the same without a guess
        measured.clear();
        print::line_length(rest, limit, width, guess);
        QVERIFY2(measured.size() <= most_measurements, qPrintable(measured.join('|')));
        for (const QString& m : measured) {
            QVERIFY(rest.startsWith(m));
            QVERIFY(!m.isEmpty() && !m.back().isHighSurrogate());
        }
    }

    // The guess sums the widths of the characters, a surrogate pair counting as one.
    void guess_line_length_data() {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("expected");
        QTest::newRow("the character past the limit is counted") << QString(30, 'x') << 1000.0 << 11;
        QTest::newRow("just under") << QString(30, 'x') << 999.0 << 10;
        QTest::newRow("everything fits") << QString(5, 'x') << 1000.0 << 5;
        QTest::newRow("narrow widths") << QString("xxiiiiix") << 400.0 << 7;
        QTest::newRow("too narrow") << QString(5, 'x') << -1.0 << 1;
        QTest::newRow("surrogate pair") << ("x" + QString::fromUcs4(U"\U00020BB7") + "xx") << 250.0 << 3;
    }
    void guess_line_length() {
        QFETCH(QString, rest);
        QFETCH(double, limit);
        QFETCH(int, expected);
        // 'i' is 50 wide, a character outside the BMP 150, anything else 100.
        const auto width = [](char32_t c) { return c == U'i' ? 50.0 : c > 0xFFFF ? 150.0 : 100.0; };
        QCOMPARE(int(print::guess_line_length(rest, limit, width)), expected);
    }

    // Measuring a line is the costly part of a job: each line is measured twice when it is full
    // (the line, and the line less its last character) and once when it ends its paragraph, and
    // each character is measured alone once per font, whatever the number of questions.
    void a_job_measures_each_line_at_most_twice() {
        struct Counting : FakeSurface {
            int lines_measured = 0;
            QMap<QPair<QString, double>, QMap<char32_t, int>> characters_measured;
            double text_width(const QString& text, const PrintFont& font) override {
                if (!text.startsWith("Soranote  -  ")) {  // the header is measured to be placed
                    ++lines_measured;
                }
                return FakeSurface::text_width(text, font);
            }
            double character_width(char32_t c, const PrintFont& font) override {
                ++characters_measured[{font.name, font.size}][c];
                return FakeSurface::text_width(QString::fromUcs4(&c, 1), font);
            }
        } surface;
        print::PrintJob job(surface, "航空法規", [] { return fixed_now; });
        job.print_header();
        for (int n = 0; n < 6; ++n) {
            print::PrintQuestion q = question(kanji(200 + 37 * n, n) + QString(50 + n, 'x') + kanji(90, 40),
                                              {kanji(70 + n), "b" + kanji(3), "c", kanji(120, n), ""});
            q.fixed_pitch = n % 2 == 1;
            job.print_question(q, false);
        }
        const QList<Drawn> body = surface.body();
        int blocks = 0;  // each a single paragraph: a question or a choice
        for (const Drawn& d : body) {
            blocks += d.x == 800 || d.x == 1300 ? 1 : 0;
        }
        QCOMPARE(blocks, 6 * 5);
        QVERIFY(body.size() > 2 * blocks);  // most blocks take several lines
        QCOMPARE(surface.lines_measured, 2 * int(body.size()) - blocks);
        QCOMPARE(surface.characters_measured.size(), 2);  // both fonts, at the body's size
        for (const auto& per_font : std::as_const(surface.characters_measured)) {
            for (int times : per_font) {
                QCOMPARE(times, 1);
            }
        }
    }

    void a_failing_printer_leaves_the_cursor_where_it_was() {
        testing_support::ProgramFolder folder(testing_support::sample_bank(8));
        auto connection = data::Connection::open(folder.database(), testing_support::test_password);
        auto rs = data::open_recordset(*connection, data::table::engineering);
        rs->move_to(3);
        FakeSurface surface;
        surface.height = 3000;
        surface.fail_at_page = 2;
        QVERIFY_THROWS_EXCEPTION(print::PrintError, print::print_question_set(*rs, 3, "航空工学", surface,
                                                                              [] { return fixed_now; }));
        QCOMPARE(rs->position(), 3);
        QCOMPARE(rs->value(data::field::number).toInt(), 4);
    }
};

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "test_print_layout.moc"
