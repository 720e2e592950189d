/*
 * Works out how question and choice texts are shown. Without a "[" render_markup keeps the text
 * and marks blank markers; otherwise it pairs and drops brackets and maps source positions to
 * shown ones to place underlines. cut_to_length and cut_choice bound what is laid out.
 */
#include "core/common/markup.h"

#include <algorithm>
#include <vector>

namespace practice {

namespace {
const QString blank_letters = QStringLiteral("アイウエオロハニホ");
}

bool is_blank_marker_at(const QString& text, int i) {
    return i >= 0 && i + 2 < text.size() && text[i] == '(' && text[i + 2] == ')' &&
           blank_letters.contains(text[i + 1]);
}

RenderedText render_markup(const QString& source) {
    RenderedText out;
    QString text = source;
    // CRLF is replaced before a lone CR, so a Windows line break becomes one character, not two.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');

    // Blank positions can then be taken straight from the text, as nothing is dropped.
    if (!text.contains('[')) {
        out.text = text;
        for (int i = 0; i + 2 < text.size(); ++i) {
            if (is_blank_marker_at(text, i)) {
                out.blanks.push_back({i, 3});
            }
        }
        return out;
    }

    out.underline_pass = true;
    // First pair the brackets, then drop them while mapping positions into the shown text.
    const int n = int(text.size());
    std::vector<bool> dropped(size_t(n), false);
    std::vector<std::pair<int, int>> pairs;  // source positions of "[" and its "]"
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
        if (text[i] == '[') {
            open.push_back(i);
            dropped[size_t(i)] = true;
        } else if (text[i] == ']' && !open.empty()) {
            pairs.emplace_back(open.back(), i);
            open.pop_back();
            dropped[size_t(i)] = true;
        }
    }
    // Shown index of each source character; e.g. "a[bc]d" maps '[' to 1 and ']' to 3, giving span
    // {1,2} over "bc".
    std::vector<int> shown_position(size_t(n) + 1, 0);
    out.text.reserve(n);
    for (int i = 0; i < n; ++i) {
        shown_position[size_t(i)] = int(out.text.size());
        if (!dropped[size_t(i)]) {
            out.text.append(text[i]);
        }
    }
    shown_position[size_t(n)] = int(out.text.size());

    // Pairs close in order of their "]"; an outer pair closes after its inner ones and so
    // swallows them.
    for (const auto& [left, right] : pairs) {
        const TextSpan span{shown_position[size_t(left)], shown_position[size_t(right)] - shown_position[size_t(left)]};
        // Popping earlier spans that start at or after this one replaces inner runs: in "[a[b]c]"
        // inner {1,1} gives way to outer {0,3}.
        while (!out.underlines.isEmpty() && out.underlines.back().start >= span.start) {
            out.underlines.pop_back();
        }
        if (span.length > 0) {
            out.underlines.push_back(span);
        }
    }
    return out;
}

RenderedText cut_to_length(RenderedText shown, int limit) {
    if (shown.text.size() <= limit) {
        return shown;
    }
    // A span starting at or past limit is dropped with the cut text; one crossing it is shortened
    // to end there.
    shown.text = shown.text.left(limit) + cut_text_note;
    for (QVector<TextSpan>* spans : {&shown.blanks, &shown.underlines}) {
        QVector<TextSpan> kept;
        for (const TextSpan& span : *spans) {
            if (span.start < limit) {
                kept.push_back({span.start, std::min(span.length, limit - span.start)});
            }
        }
        *spans = kept;
    }
    return shown;
}

QString cut_choice(const QString& choice) {
    return choice.size() <= max_choice_length ? choice : choice.left(max_choice_length) + cut_choice_note;
}

}  // namespace practice
