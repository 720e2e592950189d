#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The texts of a printout and the line breaker, without a printer: widths come from a
// measuring function, so that the rules can be checked on their own.
namespace print {

// What the options dialog recorded: 1 and 2 the current question, 3 and 4 the whole set;
// 2 and 4 with the answers.
inline bool prints_whole_set(int print_mode) {
    return print_mode == 3 || print_mode == 4;
}
inline bool prints_answers(int print_mode) {
    return print_mode == 2 || print_mode == 4;
}
int print_mode_for(bool whole_set, bool with_answers);

// "Soranote  -  航空法規  -  page 3  (07-01-2010  14:05)"
QString header_text(const QString& subject, int page, const QDateTime& when);

// 例題番号 as a number, with no blank in front; nothing when the value (text, or no value at
// all) does not read as a number.
std::optional<QString> example_number_text(const QVariant& value);

// "（例題番号：1234　正解：3）"; nothing when 例題番号 is not a number, which stops a job.
std::optional<QString> answer_line_text(const QVariant& example_number, const QVariant& correct);

// The text of a field as printed: nothing reads as empty text.
QString field_text(const QVariant& value);

// "【問題12】 " + text
QString question_block_text(const QVariant& number, const QVariant& question);
// "3. " + text
QString choice_block_text(int k, const QVariant& choice);

// Every line break of a stored text starts a paragraph: CR LF, CR, and also a lone LF, which is
// how the bank and the editor on this system break lines.
QStringList paragraphs(const QString& block);

using MeasureWidth = std::function<double(const QString&)>;

// How many UTF-16 units of `rest` go on one line: characters are added while the line built so
// far measures no more than `limit`. The first character is always taken, so that every line
// makes progress even on a page too narrow for the limit; a surrogate pair is one character.
// The measure is taken to grow (or stay) as characters join a line, as a font's does, so only a
// few lengths of line are measured to find the break. `guess`, when above 0, is how many
// characters the caller expects the line to take (the one that goes past the limit included):
// the lines of that length and one less are measured first, so a right guess costs two
// measurements, or one when the whole rest fits. A wrong guess costs time, never the result.
qsizetype line_length(const QString& rest, double limit, const MeasureWidth& width, qsizetype guess = 0);

// How many characters of `rest` a line takes if its width is the sum of its characters' widths,
// as `character_width` gives them (a surrogate pair is one character): a guess for line_length,
// since a font may kern or join a pair of characters.
using CharacterWidth = std::function<double(char32_t)>;
qsizetype guess_line_length(const QString& rest, double limit, const CharacterWidth& character_width);

}  // namespace print
