/*
 * Checks the editor's control contents and turns them into a record. input_problem returns the
 * first reason the input cannot be saved, as a message for the user. record_values then builds the
 * field and value pairs to write and relies on that check having passed. ascii_alphanumerics
 * normalises the example number in both places, so the length that is checked is the length that
 * is written. The other helpers support these two.
 */
#include "core/editor/editor_input.h"

#include "core/data/question_bank.h"
#include "core/data/schema.h"
#include "core/common/markup.h"

namespace editor {

QString ascii_alphanumerics(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'０' && u <= u'９';
        const bool upper = u >= u'Ａ' && u <= u'Ｚ';
        const bool lower = u >= u'ａ' && u <= u'ｚ';
        if (digit || upper || lower) {
            // For example, the full-width '５' (U+FF15) minus 0xFEE0 becomes U+0035, the ASCII '5'.
            c = QChar(char16_t(u - 0xFEE0));  // the full-width block mirrors ASCII at this offset
        }
    }
    return out;
}

bool required_filled(const std::array<QString, 7>& txt) {
    // Index 5, the fifth choice, is skipped because it is optional.
    for (int i : {0, 1, 2, 3, 4, 6}) {
        if (txt[size_t(i)].isEmpty()) {
            return false;
        }
    }
    return true;
}

qint64 new_question_number(int record_count) { return qint64(record_count) + 1; }

std::optional<int> correct_answer(const QString& text) {
    bool ok = false;
    const int k = text.trimmed().toInt(&ok);
    // " 3 " gives 3 once trimmed; "0", "6" or text that is not a number gives nothing.
    if (!ok || k < 1 || k > 5) {
        return std::nullopt;
    }
    return k;
}

QString input_problem(const EditorInput& input) {
    // Lengths are QString sizes in UTF-16 code units, so a character outside the BMP counts as
    // two.
    if (input.txt[0].size() > practice::max_question_length) {
        return QString("問題文は %1 文字以内にしてください（いまは %2 文字です）  ")
            .arg(practice::max_question_length)
            .arg(input.txt[0].size());
    }
    // The same rule as reading a bank: an underline that is never closed is refused.
    data::BankQuestion marked;
    marked.text = input.txt[0];
    marked.explanation = input.explanation;
    if (const auto problem = data::markup_problem(marked)) {
        return problem->reason + "  ";
    }
    if (input.source.size() > max_field_length) {
        return QString("根拠は %1 文字以内にしてください  ").arg(max_field_length);
    }
    for (int k = 1; k <= 5; ++k) {
        if (input.txt[size_t(k)].size() > max_field_length) {
            return QString("選択肢 %1 は %2 文字以内にしてください  ").arg(k).arg(max_field_length);
        }
    }
    if (ascii_alphanumerics(input.txt[6]).size() > max_field_length) {
        return QString("例題番号は %1 文字以内にしてください  ").arg(max_field_length);
    }
    if (!correct_answer(input.correct_text)) {
        return QStringLiteral("正解を 1 から 5 の中から選んでください  ");
    }
    return {};
}

std::vector<std::pair<QString, QVariant>> record_values(const EditorInput& input) {
    namespace f = data::field;
    std::vector<std::pair<QString, QVariant>> values;
    values.emplace_back(f::question, input.txt[0]);
    for (int k = 1; k <= 5; ++k) {
        values.emplace_back(f::choice(k), input.txt[size_t(k)]);
    }
    values.emplace_back(f::example_number, ascii_alphanumerics(input.txt[6]));
    // A number that is not one (a record that had none) is written back as none.
    bool numeric = false;
    // A caption of "12" writes 12; an empty caption or one that is not a number writes NULL.
    const qint64 number = input.number_caption.trimmed().toLongLong(&numeric);
    values.emplace_back(f::number, numeric ? QVariant(number) : QVariant());
    // input_problem has already refused a missing answer, so the optional always holds a value
    // here.
    values.emplace_back(f::correct, *correct_answer(input.correct_text));
    values.emplace_back(f::fixed_pitch, input.fixed_pitch);
    // No explanation is kept as none, as the upgrade and the bank builder leave it.
    auto text_or_null = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    values.emplace_back(f::explanation, text_or_null(input.explanation));
    values.emplace_back(f::source, text_or_null(input.source));
    return values;
}

}  // namespace editor
