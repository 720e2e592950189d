// The print line breaker: every line makes progress, no line splits a surrogate pair, the
// lines put back together give the paragraph again, and a guess at the break never moves it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "core/print/print_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte chooses the width limit; the rest is the text.
    const double limit = double(data[0]) / 4.0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Widths that vary by character, as a proportional font's do.
    const print::MeasureWidth width = [](const QString& s) {
        double w = 0;
        for (const QChar c : s) {
            w += 0.5 + double(c.unicode() % 7) / 2.0;
        }
        return w;
    };
    // A guess from widths that are close to the measure but not equal, as a font's kerning
    // makes them: the break must be the same as without a guess.
    const print::CharacterWidth guessed_width = [](char32_t c) { return 0.25 + double(c % 9) / 2.0; };
    for (const QString& paragraph : print::paragraphs(text)) {
        QString rest = paragraph;
        QString joined;
        while (!rest.isEmpty()) {
            const qsizetype n = print::line_length(rest, limit, width);
            if (n < 1 || n > rest.size()) {
                std::abort();
            }
            if (print::line_length(rest, limit, width, print::guess_line_length(rest, limit, guessed_width)) != n) {
                std::abort();
            }
            if (n < rest.size() && rest[n - 1].isHighSurrogate() && rest[n].isLowSurrogate()) {
                std::abort();
            }
            joined += rest.left(n);
            rest = rest.mid(n);
        }
        if (joined != paragraph) {
            std::abort();
        }
    }
    return 0;
}
