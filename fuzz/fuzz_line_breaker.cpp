// The print line breaker: every line makes progress, no line splits a surrogate pair, and the
// lines put back together give the paragraph again.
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
    for (const QString& paragraph : print::paragraphs(text)) {
        QString rest = paragraph;
        QString joined;
        while (!rest.isEmpty()) {
            const qsizetype n = print::line_length(rest, limit, width);
            if (n < 1 || n > rest.size()) {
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
