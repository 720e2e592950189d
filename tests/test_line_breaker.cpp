// The print line breaker: the same lines as the plain rule (add characters while the line so far
// measures no more than the limit), found with few measurements. Checked against lines captured
// from the breaker that measured after every character, and against the plain rule with the
// printer's own fonts.
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "core/data/question_bank.h"
#include "gui/print/print_engine.h"
#include "core/print/print_job.h"
#include "core/print/print_text.h"

using print::line_length;
using print::MeasureWidth;

namespace {

// The made-up measure the reference lines were captured with: fixed widths by kind of character
// plus a few kerning pairs.
double synthetic_width(const QString& s) {
    double w = 0;
    QChar prev;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (c.isLowSurrogate()) {
            continue;
        }
        if (c.isHighSurrogate()) {
            w += 1.0;
        } else if (u >= 0x300 && u < 0x370) {
            w += 0;
        } else if (u >= 0xFF61 && u <= 0xFF9F) {
            w += 0.5;
        } else if (u >= 0x1100) {
            w += 1.0;
        } else if (u == ' ') {
            w += 0.3;
        } else if (u < 0x80) {
            w += 0.45 + (u % 5) * 0.05;
        } else {
            w += 0.6;
        }
        if ((prev == 'A' && c == 'V') || (prev == 'V' && c == 'A') || (prev == 'T' && c == 'o')) {
            w -= 0.12;
        }
        prev = c;
    }
    return w;
}

const double reference_limits[] = {22.0, 9.5, 0.4};

struct ReferenceParagraph {
    QString text;
    QList<QList<qsizetype>> lengths;  // one list per limit above
};

QString unescaped(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (s[i] == '\\' && i + 5 < s.size() && s[i + 1] == 'u') {
            out += QChar(char16_t(s.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 5;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<ReferenceParagraph> reference_paragraphs() {
    std::vector<ReferenceParagraph> result;
    QFile file(SORANOTE_LINE_BREAKS);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('#') || line.isEmpty()) {
            continue;
        }
        ReferenceParagraph p;
        p.text = unescaped(line.section('\t', 1));
        for (const QString& part : line.section('\t', 0, 0).split(';')) {
            QList<qsizetype> ns;
            for (const QString& n : part.split(',', Qt::SkipEmptyParts)) {
                ns << n.toLongLong();
            }
            p.lengths << ns;
        }
        result.push_back(p);
    }
    return result;
}

QList<qsizetype> lines_of(QString rest, double limit, const MeasureWidth& width) {
    QList<qsizetype> lengths;
    while (!rest.isEmpty()) {
        const qsizetype n = line_length(rest, limit, width);
        lengths << n;
        rest.remove(0, n);
    }
    return lengths;
}

// The rule as it reads, measuring the line after every character.
QList<qsizetype> plain_rule_lines_of(QString rest, double limit, const MeasureWidth& width) {
    QList<qsizetype> lengths;
    while (!rest.isEmpty()) {
        qsizetype taken = 0;
        while (taken < rest.size()) {
            if (taken > 0 && width(rest.left(taken)) > limit) {
                break;
            }
            taken += rest[taken].isHighSurrogate() && taken + 1 < rest.size() && rest[taken + 1].isLowSurrogate()
                         ? 2
                         : 1;
        }
        lengths << taken;
        rest.remove(0, taken);
    }
    return lengths;
}

// The paragraphs a printout of the bank in `folder` is made of.
QStringList bank_paragraphs(const QString& folder) {
    QStringList result;
    for (const auto& subject : data::read_bank(folder)) {
        for (const auto& q : subject.questions) {
            result << print::paragraphs(print::question_block_text(q.number, q.text));
            for (int k = 1; k <= 5; ++k) {
                result << print::paragraphs(print::choice_block_text(k, q.choices[k - 1]));
            }
        }
    }
    return result;
}

}  // namespace

class TestLineBreaker : public QObject {
    Q_OBJECT

private slots:
    void lines_are_those_captured_from_the_character_by_character_breaker() {
        const auto paragraphs = reference_paragraphs();
        QVERIFY(paragraphs.size() > 600);  // the awkward cases and the whole sample bank
        for (const auto& p : paragraphs) {
            QCOMPARE(p.lengths.size(), qsizetype(std::size(reference_limits)));
            for (int i = 0; i < int(std::size(reference_limits)); ++i) {
                const QList<qsizetype> lengths = lines_of(p.text, reference_limits[i], synthetic_width);
                if (lengths != p.lengths[i]) {
                    QFAIL(qPrintable(QString("limit %1: %2").arg(reference_limits[i]).arg(p.text)));
                }
            }
        }
    }

    // With the printer's fonts at the page's width (and at a seventh of it, for many more breaks),
    // both as the question text is printed and as fixed-pitch choices are.
    void lines_follow_the_plain_rule_with_the_printers_fonts_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<double>("share");
        for (const char* font : {"ＭＳ Ｐゴシック", "ＭＳ ゴシック"}) {
            for (double share : {1.0, 1.0 / 7}) {
                QTest::addRow("%s at %.2f of the width", font, share) << QString::fromUtf8(font) << share;
            }
        }
    }
    void lines_follow_the_plain_rule_with_the_printers_fonts() {
        QFETCH(QString, font);
        QFETCH(double, share);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("lines.pdf"));
        print::set_up_printer(printer);
        print::PainterSurface surface(printer);
        const print::PrintFont print_font{font, print::geometry::body_font_size};
        const MeasureWidth width = [&](const QString& s) { return surface.text_width(s, print_font); };
        const double limit = print::geometry::width_limit(surface.page_width()) * share;

        QStringList texts = bank_paragraphs(SORANOTE_BANK_DIR);
        for (const auto& p : reference_paragraphs()) {
            texts << p.text;
        }
        for (const QString& text : texts) {
            if (lines_of(text, limit, width) != plain_rule_lines_of(text, limit, width)) {
                QFAIL(qPrintable(text));
            }
        }
    }

    // A line of n characters takes a handful of measurements, not n.
    void a_line_takes_few_measurements_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("limit");
        QTest::newRow("ideographs") << QString(2000, QChar(0x6F22)) << 200.0;
        QTest::newRow("narrow letters after a wide one") << "【" + QString(2000, 'i') << 400.0;
        QTest::newRow("all of a short text") << QString(30, QChar(0x6F22)) << 200.0;
    }
    void a_line_takes_few_measurements() {
        QFETCH(QString, text);
        QFETCH(double, limit);
        const qsizetype line = plain_rule_lines_of(text, limit, synthetic_width).first();
        QVERIFY(line > 20);
        int measured = 0;
        const MeasureWidth counting = [&](const QString& s) {
            ++measured;
            return synthetic_width(s);
        };
        QCOMPARE(line_length(text, limit, counting), line);
        QVERIFY2(measured <= 2 * int(std::ceil(std::log2(double(line)))) + 4, qPrintable(QString::number(measured)));
    }
};

QTEST_MAIN(TestLineBreaker)
#include "test_line_breaker.moc"
