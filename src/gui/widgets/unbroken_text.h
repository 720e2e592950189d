#pragma once

#include <QString>

namespace ui {

// `text` with a word joiner (U+2060, invisible) between each two of its characters, so that a
// word-wrapping label never breaks it: Japanese text may otherwise break between any two
// characters, and between Latin letters and kana or kanji.
inline QString unbroken(const QString& text) {
    QString joined;
    joined.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool inside_pair = text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
        if (i > 0 && !inside_pair) {
            joined += QChar(0x2060);
        }
        joined += text[i];
    }
    return joined;
}

}  // namespace ui
