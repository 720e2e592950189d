#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

// The choices and the example number are text fields of at most this many characters.
constexpr int max_field_length = 255;

// What the editor's controls hold: txt(0) to txt(6), the caption of lbl(2), the text of cmb and
// the monospace box. The example number txt(6) is checked and written in ASCII.
struct EditorInput {
    std::array<QString, 7> txt;
    QString number_caption;
    QString correct_text;
    bool fixed_pitch = false;
    QString explanation;  // 解説, in the question text's mark-up
    QString source;       // 根拠
};

// Full-width digits and Latin letters, as a Japanese input method in kana mode types them, in
// their ASCII forms; everything else as it is.
QString ascii_alphanumerics(const QString& text);

// The question text, choices 1 to 4 and the example number all hold text; the fifth choice and
// the correct answer are not asked for.
bool required_filled(const std::array<QString, 7>& txt);

// The number a new question takes: one past the questions of the set.
qint64 new_question_number(int record_count);

// The correct answer as the list holds it: 1 to 5, or nothing.
std::optional<int> correct_answer(const QString& text);

// Why the input cannot be written, as the user is told; empty when it can. Over-long texts, a "["
// never closed in the question or its explanation and a missing correct answer would otherwise be
// written as they stand and spoil the question.
QString input_problem(const EditorInput& input);

// The fields written by a registration, in the order they are assigned. Only call this when
// input_problem() is empty.
std::vector<std::pair<QString, QVariant>> record_values(const EditorInput& input);

}  // namespace editor
