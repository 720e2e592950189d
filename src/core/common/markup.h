#pragma once

#include <QString>
#include <QVector>

namespace practice {

// A run of characters of the shown text: [start, start + length).
struct TextSpan {
    int start = 0;
    int length = 0;
    bool operator==(const TextSpan&) const = default;
};

// A question text with its mark-up worked out: the text as shown and what to emphasise in it.
struct RenderedText {
    QString text;
    // True when the source held a "[": then passages are underlined and blank markers are not
    // painted (one kind of emphasis per question).
    bool underline_pass = false;
    QVector<TextSpan> blanks;
    QVector<TextSpan> underlines;
};

// Blank markers: "(" + one of アイウエオロハニホ + ")", in ASCII parentheses.
bool is_blank_marker_at(const QString& text, int i);

// Works out the shown text and its emphasis. Line breaks are normalised to "\n" first, so every
// position counts one character per line break, as the text box counts them.
//
// Brackets: each "]" closes the latest open "[", and the characters between a matched pair are
// underlined. Every "[" is removed from the shown text; a "]" that closes a pair is removed
// too, while a "]" with no open "[" stays as an ordinary character. A "[" that is never closed
// emphasises nothing, and an empty pair "[]" emphasises nothing. Nested pairs underline the
// outermost passage as one run.
RenderedText render_markup(const QString& source);

// The longest question text the editor stores, in characters. Laying out one paragraph costs
// time that grows faster than its length; up to this length a question shows within a frame.
constexpr int max_question_length = 2000;
// What is shown of a text longer than that (one stored by other means than the editor): its
// first max_question_length characters and this note, so that no stored text can freeze the
// window.
inline const QString cut_text_note = QStringLiteral("……（問題文が長すぎるため、ここから先は表示しません）");

// Cuts a worked-out text to its first `limit` characters followed by cut_text_note, emphasis
// included; a text within the limit comes back unchanged.
RenderedText cut_to_length(RenderedText shown, int limit = max_question_length);

// The longest choice the editor stores, in characters, and what is shown of a longer one (stored
// by other means): its first max_choice_length characters and this note. A choice is laid out as
// one wrapped paragraph beside its button, so its length bounds the time a question takes to show.
constexpr int max_choice_length = 255;
inline const QString cut_choice_note = QStringLiteral("……（選択肢が長すぎるため、ここから先は表示しません）");

// A choice as shown: unchanged within max_choice_length, else cut with cut_choice_note. The
// question itself keeps the whole text.
QString cut_choice(const QString& choice);

}  // namespace practice
