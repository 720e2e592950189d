#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace data {

struct BankQuestion {
    int number = 0;
    QString example_number;
    QString text;
    QString choices[5];
    int correct = 0;
    bool fixed_pitch = false;
    QString figure_file;  // name inside the figures folder, empty for none
    QByteArray figure;    // the picture's bytes once loaded
    qint64 identity = 0;  // 問題ID as exported; 0 when the file gives none (a new question)
    QString explanation;  // 解説, in the question text's mark-up; empty for none
    QString source;       // 根拠: one short line; empty for none
};

struct BankSubject {
    QString table_name;
    QString source_file;
    std::vector<BankQuestion> questions;
};

// A bank file that cannot be used, with the place and the reason.
class BankError : public std::runtime_error {
public:
    BankError(const QString& file, int line, const QString& reason);
    QString file;
    int line;
    QString reason;
};

// The choices and the example number are text fields of at most this many characters.
constexpr int max_bank_field_length = 255;

// What makes a question unfit for the bank: the field at fault and the reason. `empty` tells a
// field that is missing its text from one whose text is wrong.
struct QuestionProblem {
    QString field;
    QString reason;
    bool empty = false;
};

// A "[" never closed in the question text or the explanation; nothing when both are fine.
std::optional<QuestionProblem> markup_problem(const BankQuestion& q);

// Why a question cannot be stored as it stands (an empty or over-long field, 正解 outside its
// choices, a "[" that is never closed); nothing when it can.
std::optional<QuestionProblem> question_problem(const BankQuestion& q);

// A 問題ID as written in a file: a whole number above 0. Nothing when the text is no such number.
std::optional<qint64> identity_from_text(const QString& text);

// Reads one subject file of the text bank (format in bank/README.md). Figures are looked up in
// `figures_folder` and read into the questions; a figure must hold a picture. `progress`, when
// given, is called now and then with the characters read so far and the characters in all; it may
// throw to stop the reading.
BankSubject parse_bank_subject(const QString& path, const QString& figures_folder,
                               const std::function<void(qint64, qint64)>& progress = {});

// How a subject file's questions are read: with their figures' bytes, or with each figure only
// checked (once per file name), as the first look at a folder does before anything is written.
enum class Figures { read, check };

// The same, handing each question on as soon as it is read, so that a subject of any size is never
// held whole: the file is read a piece at a time. Returns the subject's table name. `progress` is
// called with the bytes read and the file's size. Every byte is checked to be UTF-8 before the
// first line is read, unless `bytes_checked` says an earlier reading of the same file did that
// (a file changed since is then refused where its decoding fails).
QString read_bank_subject(const QString& path, const QString& figures_folder,
                          const std::function<void(BankQuestion&&)>& each, Figures figures = Figures::read,
                          const std::function<void(qint64, qint64)>& progress = {}, bool bytes_checked = false);

// Bytes handed on a piece at a time, from the start each time the source is called.
using ByteSource = std::function<void(const std::function<void(const QByteArray& piece)>& each)>;
// A question file (read_question_file's rules) read in pieces of about a megabyte. Throws BankError.
ByteSource question_file_bytes(const QString& path);
ByteSource bytes_in_memory(const QByteArray& bytes);

// The text of a source as strict UTF-8 (a leading byte order mark is dropped), a piece at a time,
// with the bytes read so far. Throws BankError, as decode_utf8 does, at the first byte that is no
// UTF-8; text before it may have been handed on.
void decode_utf8_pieces(const QString& path, const ByteSource& bytes,
                        const std::function<void(const QString& text, qint64 bytes_read)>& each);
// Whether a whole source is UTF-8; when it is not, the line decode_utf8 reports (through `line`).
bool is_utf8(const ByteSource& bytes, int* line = nullptr);

// The bytes of one question file of a folder (read_file_inside rules: a regular file inside its
// folder, of bounded size). Throws BankError when it cannot be used.
QByteArray read_question_file(const QString& path);

// A file's bytes as strict UTF-8 (a leading byte order mark is dropped). Throws BankError with
// the line of the first byte that is no UTF-8.
QString decode_utf8(const QString& path, const QByteArray& bytes);

// Reads every *.txt file of a bank folder; each of the five subjects must appear exactly once.
std::vector<BankSubject> read_bank(const QString& bank_folder);

}  // namespace data
