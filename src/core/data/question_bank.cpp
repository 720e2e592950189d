/*
 * Reads the text question bank. A subject file is checked to be UTF-8, decoded a piece at a time,
 * cut into lines and fed to a Parser, which builds a BankQuestion per "## n" heading and hands
 * each on once the next heading or the end of the file closes it. Any fault, from opening the file
 * to a bad field, is thrown as BankError with the file and line. Figures are read through
 * read_figure_file and checked by content with picture_extension. read_bank reads every *.txt of a
 * folder and wants each subject of the form, with no subject in two files.
 */
#include "core/data/question_bank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <map>
#include <set>

#include "core/data/figure_file.h"
#include "core/data/picture_type.h"
#include "core/data/schema.h"

namespace data {

BankError::BankError(const QString& f, int l, const QString& r)
    : std::runtime_error((f + ":" + QString::number(l) + ": " + r).toStdString()), file(f), line(l), reason(r) {}

namespace {

// Only "1" to "5" are choice keys; "6" or "10" fall through to the unknown-key error.
bool is_choice_key(const QString& key) { return key.size() == 1 && key[0] >= '1' && key[0] <= '5'; }

// A "[" with no "]" after it underlines nothing: the author's mark-up went wrong.
bool has_unclosed_bracket(const QString& text) {
    // A "]" with no open "[" is ignored, so "a]b[" still ends with one open and is refused, while
    // "[a]]" passes.
    int open = 0;
    for (const QChar c : text) {
        if (c == '[') {
            ++open;
        } else if (c == ']' && open > 0) {
            --open;
        }
    }
    return open > 0;
}

}  // namespace

std::optional<QuestionProblem> markup_problem(const BankQuestion& q) {
    if (has_unclosed_bracket(q.text)) {
        return QuestionProblem{field::question, "問題文の下線の \"[\" が \"]\" で閉じられていません"};
    }
    if (has_unclosed_bracket(q.explanation)) {
        return QuestionProblem{field::explanation, "解説の下線の \"[\" が \"]\" で閉じられていません"};
    }
    return std::nullopt;
}

std::optional<QuestionProblem> question_problem(const BankQuestion& q) {
    const QString limit = QString::number(max_bank_field_length);
    // Whitespace alone counts as empty, and empty = true makes the parser report the fault at the
    // question's heading.
    if (q.example_number.trimmed().isEmpty()) {
        return QuestionProblem{field::example_number, "例題番号が空です", true};
    }
    if (q.example_number.size() > max_bank_field_length) {
        return QuestionProblem{field::example_number, "例題番号が " + limit + " 文字を超えています"};
    }
    if (q.text.isEmpty()) {
        return QuestionProblem{field::question, "問題文が空です", true};
    }
    if (const auto problem = markup_problem(q)) {
        return problem;
    }
    for (int k = 1; k <= 5; ++k) {
        // Choices 1 to 4 must have text and only the fifth may be left out, but any of the five
        // may be too long.
        if (k <= 4 && q.choices[k - 1].isEmpty()) {
            return QuestionProblem{field::choice(k), "選択肢 " + field::choice(k) + " が空です", true};
        }
        if (q.choices[k - 1].size() > max_bank_field_length) {
            return QuestionProblem{field::choice(k),
                                   "選択肢 " + field::choice(k) + " が " + limit + " 文字を超えています"};
        }
    }
    if (q.source.size() > max_bank_field_length) {
        return QuestionProblem{field::source, "根拠が " + limit + " 文字を超えています"};
    }
    // With the fifth choice empty, 正解 5 is refused with "1 から 4".
    const int choices = q.choices[4].isEmpty() ? 4 : 5;
    if (q.correct < 1 || q.correct > choices) {
        return QuestionProblem{field::correct, "正解は 1 から " + QString::number(choices) + " の数字です"};
    }
    return std::nullopt;
}

std::optional<qint64> identity_from_text(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    // " 42 " gives 42; "0", "-3" and "abc" give nothing.
    if (!ok || id <= 0) {
        return std::nullopt;
    }
    return id;
}

namespace {

// Reads one file's lines in order: line() drives it, finish_question closes the last question, and
// every fault throws, ending the reading.
struct Parser {
    QString path;
    QString figures_folder;
    QString table_name;
    std::function<void(BankQuestion&&)> each;
    Figures figures = Figures::read;
    std::set<QString> checked_figures;
    int count = 0;  // questions handed on
    BankQuestion current;
    bool in_question = false;
    // The field whose "> " lines are being read, if any.
    QString* block = nullptr;
    // False until the first "> " line, which sets the field; later lines are appended after a line
    // break.
    bool block_started = false;
    int question_line = 0;
    // The keys of the current question with their lines: a dozen at most, so a short list kept
    // from question to question rather than a map built for each.
    struct Seen {
        std::vector<std::pair<QString, int>> keys;
        const int* find(const QString& key) const {
            for (const auto& [k, line] : keys) {
                if (k == key) {
                    return &line;
                }
            }
            return nullptr;
        }
        bool count(const QString& key) const { return find(key) != nullptr; }
        int line_of(const QString& key) const { return *find(key); }
        void clear() { keys.clear(); }
        void add(const QString& key, int line) { keys.emplace_back(key, line); }
    } seen;
    std::map<qint64, int> identities;  // 問題ID -> line, within the file

    [[noreturn]] void fail(int line, const QString& reason) const { throw BankError(path, line, reason); }

    void finish_question() {
        if (!in_question) {
            return;
        }
        // A missing-text fault, or one on a key never written, points at the "## " line; any other
        // points at the line of its key.
        const int at = question_line;
        const QString which = "問題 " + QString::number(current.number);
        for (const QString& key : {field::example_number, field::question, field::correct}) {
            if (!seen.count(key)) {
                fail(at, which + " に " + key + " がありません");
            }
        }
        if (const auto problem = question_problem(current)) {
            const bool own_line = !problem->empty && seen.count(problem->field);
            fail(own_line ? seen.line_of(problem->field) : at, which + ": " + problem->reason);
        }
        ++count;
        // The question is moved out; start_question gives current a fresh value before it is
        // filled again.
        each(std::move(current));
        in_question = false;
    }

    void start_question(int line, const QString& number_text) {
        finish_question();
        bool ok = false;
        // Questions must run 1, 2, 3 with no gap: after two have been handed on, "## 4" fails
        // saying 3 was expected.
        const int number = number_text.trimmed().toInt(&ok);
        const int expected = count + 1;
        if (!ok || number != expected) {
            fail(line, "番号は " + QString::number(expected) + " のはずです: " + number_text.trimmed());
        }
        current = BankQuestion{};
        current.number = number;
        in_question = true;
        block = nullptr;
        question_line = line;
        seen.clear();
    }

    void read_figure(int line, const QString& name) {
        // Only a plain name is taken: no separator and no leading dot, so ".." and hidden files
        // are refused here.
        if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.')) {
            fail(line, "図のファイル名が正しくありません: " + name);
        }
        current.figure_file = name;
        // In check mode a name already read in this file is not read again; the question keeps
        // only the name.
        if (figures == Figures::check && checked_figures.count(name)) {
            return;
        }
        QString why;
        current.figure = read_figure_file(figures_folder, name, &why);
        // read_figure_file gives a reason only on refusal; an empty but readable file comes back
        // with no reason and is caught next.
        if (!why.isEmpty()) {
            fail(line, why);
        }
        if (current.figure.isEmpty()) {
            fail(line, "図のファイルが空です: " + name);
        }
        if (picture_extension(current.figure).isEmpty()) {
            fail(line, "図のファイルが画像 (JPEG, PNG, GIF, BMP) ではありません: " + name);
        }
        if (figures == Figures::check) {
            checked_figures.insert(name);
            // Check mode keeps no bytes: the figure was read only to be tested.
            current.figure.clear();
        }
    }

    // A text field written as "key:" alone takes the "> " lines that follow as its text.
    void open_block(QString* target) {
        block = target;
        block_started = false;
    }

    void key_value(int line, const QString& key, const QString& value) {
        // Each key may appear once per question; its line is kept so finish_question can point at
        // it.
        if (seen.count(key)) {
            fail(line, key + " が二度あります");
        }
        seen.add(key, line);
        if (key == field::example_number) {
            current.example_number = value;
            // An empty value opens a "> " block; the same holds for 根拠 and the choices, while 問題文
            // and 解説 must always be written as blocks.
            if (value.isEmpty()) {
                open_block(&current.example_number);
            }
        } else if (key == field::question) {
            if (!value.isEmpty()) {
                fail(line, "問題文は次の行から \"> \" で書きます");
            }
            open_block(&current.text);
        } else if (key == field::explanation) {
            if (!value.isEmpty()) {
                fail(line, "解説は次の行から \"> \" で書きます");
            }
            open_block(&current.explanation);
        } else if (key == field::source) {
            current.source = value;
            if (value.isEmpty()) {
                open_block(&current.source);
            }
        } else if (is_choice_key(key)) {
            // Only an inline choice is measured here; one written as a block is measured by
            // question_problem when the question ends.
            if (value.size() > max_bank_field_length) {
                fail(line, "選択肢が " + QString::number(max_bank_field_length) + " 文字を超えています");
            }
            // "1" to "5" become indexes 0 to 4.
            QString& choice = current.choices[key[0].unicode() - '1'];
            choice = value;
            if (value.isEmpty()) {
                open_block(&choice);
            }
        } else if (key == field::correct) {
            bool ok = false;
            current.correct = value.toInt(&ok);
            if (!ok) {
                fail(line, "正解は数字です: " + value);
            }
        } else if (key == field::fixed_pitch) {
            if (value != "はい" && value != "いいえ") {
                fail(line, "等幅フォントは はい か いいえ です: " + value);
            }
            current.fixed_pitch = value == "はい";
        } else if (key == field::figure) {
            read_figure(line, value);
        } else if (key == field::question_id) {
            const auto id = identity_from_text(value);
            if (!id) {
                fail(line, "問題ID は 1 以上の整数です: " + value);
            }
            // IDs are unique within the file: emplace keeps the first line, so a repeat names the
            // line where it was first seen.
            if (const auto [at, fresh] = identities.emplace(*id, line); !fresh) {
                fail(line, "問題ID " + value + " は " + QString::number(at->second) + " 行目にもあります");
            }
            current.identity = *id;
        } else {
            fail(line, "知らない項目です: " + key);
        }
    }

    // One line, without its line end; read in place, copied only where a field keeps it.
    void line(int number, QStringView text) {
        if (text.startsWith(QChar(0xFEFF))) {
            text = text.mid(1);  // a byte order mark left where files were joined
        }
        if (text.contains(QChar(0))) {
            fail(number, "NUL 文字 (0x00) があります");
        }
        // A comment line returns before the block is ended, so it may sit among a field's "> "
        // lines.
        if (text.startsWith(u';')) {
            return;
        }
        if (block && (text == u">" || text.startsWith(u"> "))) {
            const QStringView content = text.mid(std::min<qsizetype>(2, text.size()));
            if (block_started) {
                *block += '\n';
                *block += content;
            } else {
                *block = content.toString();
            }
            block_started = true;
            return;
        }
        // Any other line, blank ones included, ends the block.
        block = nullptr;
        if (text.trimmed().isEmpty()) {
            return;
        }
        // The first line with content must name the subject; mid(3) skips the three characters of
        // "科目:".
        if (table_name.isEmpty()) {
            if (!text.startsWith(u"科目:")) {
                fail(number, "最初の行は \"科目: 科目名\" です");
            }
            table_name = text.mid(3).trimmed().toString();
            if (!is_subject_table(table_name)) {
                fail(number, "知らない科目です: " + table_name);
            }
            return;
        }
        if (text.startsWith(u"## ")) {
            start_question(number, text.mid(3).toString());
            return;
        }
        if (!in_question) {
            fail(number, "問題は \"## 番号\" で始めます");
        }
        // Only the first colon splits, so a value may hold colons; a line that starts with a
        // colon, or has none, is refused.
        const int colon = int(text.indexOf(':'));
        if (colon <= 0) {
            fail(number, "\"項目: 値\" の形ではありません");
        }
        key_value(number, text.left(colon).trimmed().toString(), text.mid(colon + 1).trimmed().toString());
    }
};

}  // namespace

QByteArray read_question_file(const QString& path) {
    const QFileInfo info(path);
    QString why;
    QByteArray bytes = read_file_inside(info.absolutePath(), info.fileName(), "問題", &why, max_question_file_bytes);
    if (!why.isEmpty()) {
        throw BankError(path, 0, why);
    }
    return bytes;
}

ByteSource question_file_bytes(const QString& path) {
    // Each call of the source opens the file anew and reads from the start in pieces of 1 MiB (1
    // << 20).
    return [path](const std::function<void(const QByteArray&)>& each) {
        const QFileInfo info(path);
        QString why;
        FileInside file(info.absolutePath(), info.fileName(), "問題", &why, max_question_file_bytes);
        // The loop ends at an empty piece, which is either the end or a refusal; read closes the
        // file on refusal and sets why, which is thrown once the loop is left.
        while (file.is_open()) {
            const QByteArray piece = file.read(qint64(1) << 20, &why);
            if (piece.isEmpty()) {
                break;
            }
            each(piece);
        }
        if (!why.isEmpty()) {
            throw BankError(path, 0, why);
        }
    };
}

ByteSource bytes_in_memory(const QByteArray& bytes) {
    // An empty array hands on no piece at all.
    return [bytes](const std::function<void(const QByteArray&)>& each) {
        if (!bytes.isEmpty()) {
            each(bytes);
        }
    };
}

bool is_utf8(const ByteSource& bytes, int* line) {
    QStringDecoder whole(QStringConverter::Utf8);
    bool good = true;
    // One decoder runs across all pieces, so a character split between two pieces decodes whole.
    bytes([&](const QByteArray& piece) {
        if (good) {
            const QString ignored = whole.decode(piece);  // the decoding happens on conversion to text
            good = !whole.hasError();
        }
    });
    // The second pass, which reads the source again, runs only when the bytes fail and the caller
    // wants the line.
    if (good || !line) {
        return good;
    }
    // The line for the message: each line decoded on its own until one fails.
    *line = 1;
    bool found = false;
    QStringDecoder one(QStringConverter::Utf8);
    bytes([&](const QByteArray& piece) {
        qsizetype from = 0;
        while (!found && from <= piece.size()) {
            const qsizetype end = piece.indexOf('\n', from);
            const QString ignored = one.decode(QByteArrayView(piece).sliced(from, (end < 0 ? piece.size() : end) - from));
            // Text with no line break after it may go on in the next piece, perhaps in the middle
            // of a character, so its errors are judged only once its line break or the end is
            // reached.
            if (end < 0) {
                break;
            }
            if (one.hasError()) {
                found = true;
                break;
            }
            ++*line;
            // A fresh decoder per line, so a fault in one line is not carried into the next.
            one = QStringDecoder(QStringConverter::Utf8);
            from = end + 1;
        }
    });
    if (!found && one.hasError()) {
        found = true;  // the last line, which no line break ends
    }
    if (!found) {
        ++*line;  // as when every line decodes alone: the place after the last one
    }
    return false;
}

void decode_utf8_pieces(const QString& path, const ByteSource& bytes,
                        const std::function<void(const QString&, qint64)>& each) {
    // One decoder for the whole source keeps a character split across pieces intact; read counts
    // bytes, so progress is in bytes, not characters.
    QStringDecoder decoder(QStringConverter::Utf8);
    qint64 read = 0;
    bytes([&](const QByteArray& piece) {
        const QString text = decoder.decode(piece);
        if (decoder.hasError()) {
            int line = 0;
            // The source is read again from the start only to find the line for the message.
            is_utf8(bytes, &line);
            throw BankError(path, line, "UTF-8 として読めない文字があります");
        }
        read += piece.size();
        each(text, read);
    });
}

QString decode_utf8(const QString& path, const QByteArray& bytes) {
    QString text;
    decode_utf8_pieces(path, bytes_in_memory(bytes), [&](const QString& piece, qint64) { text += piece; });
    return text;
}

QString read_bank_subject(const QString& path, const QString& figures_folder,
                          const std::function<void(BankQuestion&&)>& each, Figures figures,
                          const std::function<void(qint64, qint64)>& progress, bool bytes_checked) {
    const ByteSource source = question_file_bytes(path);
    // Every byte is checked before any line is read, so a file that is no UTF-8 is refused as such
    // wherever the fault lies.
    if (int line = 0; !bytes_checked && !is_utf8(source, &line)) {
        throw BankError(path, line, "UTF-8 として読めない文字があります");
    }
    // The size in bytes, matching the byte count decode_utf8_pieces hands on.
    const qint64 size = QFileInfo(path).size();
    Parser parser;
    parser.path = path;
    parser.figures_folder = figures_folder;
    parser.each = each;
    parser.figures = figures;
    int number = 0;
    QString pending;  // text after the last line end read so far
    // Lines end at LF, CR LF or a CR alone (as some old editors write).
    auto take_lines = [&](bool last) {
        qsizetype from = 0;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const QChar c = pending[i];
            if (c != '\n' && c != '\r') {
                continue;
            }
            // A CR at the end of a piece waits for the next piece: "a\r" then "\nb" gives the one
            // line "a", not "a" and an empty line.
            if (c == '\r' && i + 1 == pending.size() && !last) {
                break;  // a LF may follow in the next piece
            }
            parser.line(++number, QStringView(pending).mid(from, i - from));
            if (c == '\r' && i + 1 < pending.size() && pending[i + 1] == '\n') {
                ++i;
            }
            from = i + 1;
        }
        // Only whole lines are dropped; the rest waits for the next piece.
        pending.remove(0, from);
        // A last line with no line end is read only at the end.
        if (last && !pending.isEmpty()) {
            parser.line(++number, pending);
            pending.clear();
        }
    };
    // A BankError from the parser is thrown from inside this callback and ends the reading of the
    // source.
    decode_utf8_pieces(path, source, [&](const QString& text, qint64 read) {
        pending += text;
        take_lines(false);
        if (progress) {
            progress(read, size);
        }
    });
    take_lines(true);
    // The last question has no heading after it to close it.
    parser.finish_question();
    // A file of blank or comment lines only gets here, reported at its last line number.
    if (parser.table_name.isEmpty()) {
        throw BankError(path, number, "科目の行がありません");
    }
    return parser.table_name;
}

BankSubject parse_bank_subject(const QString& path, const QString& figures_folder,
                               const std::function<void(qint64, qint64)>& progress) {
    BankSubject subject;
    subject.source_file = path;
    subject.table_name = read_bank_subject(
        path, figures_folder, [&](BankQuestion&& q) { subject.questions.push_back(std::move(q)); }, Figures::read,
        progress);
    return subject;
}

std::vector<BankSubject> read_bank(const QString& bank_folder) {
    const QDir folder(bank_folder);
    const QString figures = folder.filePath("figures");
    std::vector<BankSubject> subjects;
    for (const QString& name : folder.entryList({"*.txt"}, QDir::Files, QDir::Name)) {
        BankSubject s = parse_bank_subject(folder.filePath(name), figures);
        for (const BankSubject& earlier : subjects) {
            if (earlier.table_name == s.table_name) {
                throw BankError(s.source_file, 1, s.table_name + " は " + earlier.source_file + " にもあります");
            }
        }
        subjects.push_back(std::move(s));
    }
    for (const QString& t : subject_tables_on_form()) {
        const bool present = std::any_of(subjects.begin(), subjects.end(),
                                         [&](const BankSubject& s) { return s.table_name == t; });
        if (!present) {
            throw BankError(bank_folder, 0, t + " の問題ファイルがありません");
        }
    }
    return subjects;
}

}  // namespace data
