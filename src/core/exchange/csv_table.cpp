#include "core/exchange/csv_table.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

#include "core/data/question_bank.h"

namespace exchange {

namespace {

// CP932 through the C library's converter, which stops at the first byte that is no CP932 and
// so tells where it is (Qt's converter for it substitutes such bytes without a reliable sign).
// `utf8_line` is where the source stopped being UTF-8: a source that fails in both is reported at
// the later place, as it is most likely written in that code.
void decode_cp932(const QString& path, const data::ByteSource& bytes, int utf8_line,
                  const std::function<void(const QString&, qint64)>& each) {
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1)) {
        throw data::BankError(path, 0, "この環境では Shift_JIS のファイルを読めません");
    }
    struct Close {
        iconv_t cd;
        ~Close() { iconv_close(cd); }
    } close{cd};
    QByteArray input;     // bytes not yet converted: the end of a piece may split a character
    qint64 lines = 0;     // line breaks in the bytes converted so far
    qint64 read = 0;
    auto fail_at = [&](const char* in) {
        const int line = int(lines + input.left(in - input.constData()).count('\n')) + 1;
        throw data::BankError(path, std::max(line, utf8_line), "文字コードが UTF-8 でも Shift_JIS でもありません");
    };
    auto convert = [&](bool last) {
        QByteArray output(input.size() * 2 + 4, Qt::Uninitialized);  // one UTF-16 unit per byte at most
        char* in = input.data();
        size_t in_left = size_t(input.size());
        char* out = output.data();
        size_t out_left = size_t(output.size());
        if (iconv(cd, &in, &in_left, &out, &out_left) == size_t(-1) && (errno != EINVAL || last)) {
            fail_at(in);
        }
        const qsizetype used = in - input.data();
        lines += input.left(used).count('\n');
        input.remove(0, used);
        output.truncate(output.size() - qsizetype(out_left));
        each(QString(reinterpret_cast<const QChar*>(output.constData()), output.size() / 2), read - input.size());
    };
    bytes([&](const QByteArray& piece) {
        input += piece;
        read += piece.size();
        convert(false);
    });
    convert(true);
}

}  // namespace

TextCode spreadsheet_code(const QString& path, const data::ByteSource& bytes) {
    int utf8_line = 0;
    if (data::is_utf8(bytes, &utf8_line)) {
        return TextCode::utf8;
    }
    // Japanese text in Shift_JIS is practically never valid UTF-8 as well, so a file that fails
    // as UTF-8 is read as CP932, the Windows form of Shift_JIS.
    decode_cp932(path, bytes, utf8_line, [](const QString&, qint64) {});
    return TextCode::cp932;
}

void decode_spreadsheet_pieces(const QString& path, const data::ByteSource& bytes, TextCode code,
                               const std::function<void(const QString&, qint64)>& each) {
    if (code == TextCode::utf8) {
        data::decode_utf8_pieces(path, bytes, each);
    } else {
        decode_cp932(path, bytes, 0, each);
    }
}

QString decode_spreadsheet_text(const QString& path, const QByteArray& bytes) {
    const data::ByteSource source = data::bytes_in_memory(bytes);
    QString text;
    decode_spreadsheet_pieces(path, source, spreadsheet_code(path, source),
                              [&](const QString& piece, qint64) { text += piece; });
    return text;
}

std::vector<CsvRecord> parse_csv(const QString& path, const QString& text) {
    std::vector<CsvRecord> records;
    parse_csv(path, text, [&](CsvRecord&& record, qsizetype, qsizetype) { records.push_back(std::move(record)); });
    return records;
}

void parse_csv(const QString& path, const QString& text, const CsvRecordSink& each) {
    CsvParser parser(path, each, text.size());
    parser.feed(text);
    parser.finish();
}

CsvParser::CsvParser(QString path, CsvRecordSink each, qsizetype length)
    : path_(std::move(path)), each_(std::move(each)), length_(length) {}

void CsvParser::feed(const QString& piece) {
    pending_ += piece;
    take(false);
}

void CsvParser::finish() {
    take(true);
    if (quoted_) {
        throw data::BankError(path_, rows_ + 1,
                              QString("引用符 \" で始まるセル (テキストの %1 行目) が閉じられていません").arg(quote_line_));
    }
    if (record_open_) {
        end_record(taken_);
    }
}

void CsvParser::end_cell() {
    record_.cells << cell_;
    cell_.clear();
    closed_ = false;
}

void CsvParser::end_record(qsizetype at) {
    end_cell();
    record_.line = ++rows_;
    each_(std::move(record_), at, length_);
    record_ = CsvRecord{};
    record_open_ = false;
}

void CsvParser::take(bool last) {
    const QString& text = pending_;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // A quote or a CR at the end of what has come so far is read once the next character is
        // there: it may be a doubled quote or a CR LF.
        if (!last && i + 1 == n && (c == '\r' || (quoted_ && c == '"'))) {
            break;
        }
        if (quoted_) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    cell_ += '"';
                    ++i;
                } else {
                    quoted_ = false;
                    closed_ = true;
                }
            } else {
                if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n'))) {
                    ++line_;
                }
                cell_ += c;
            }
            continue;
        }
        if (!record_open_) {
            record_.text_line = line_;
            record_open_ = true;
            if (c == QChar(0xFEFF)) {
                continue;
            }
        }
        if (c == ',') {
            end_cell();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
                ++i;
            }
            end_record(taken_ + i);
            ++line_;
        } else if (closed_ && c == ' ') {
            // blanks between the closing quote and the comma say nothing
        } else if (closed_) {
            throw data::BankError(path_, rows_ + 1,
                                  QString("引用符 \" で囲んだセル (テキストの %1 行目から) の閉じる \" のあとに文字があります。"
                                          "セルの中の \" は \"\" と二つ重ねます。前のどこかで引用符が閉じられていない"
                                          "こともあります")
                                      .arg(quote_line_));
        } else if (c == '"' && cell_.isEmpty()) {
            quoted_ = true;
            quote_line_ = line_;
        } else {
            cell_ += c;
        }
    }
    taken_ += i;
    pending_.remove(0, i);
}

namespace {

QString csv_cell(const QString& value) {
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) {
        return c == ',' || c == '"' || c == '\n' || c == '\r' || c == ';' || c == '\t';
    });
    if (plain) {
        return value;
    }
    QString escaped = value;
    escaped.replace('"', "\"\"");
    return '"' + escaped + '"';
}

}  // namespace

QByteArray csv_document(const std::vector<QStringList>& records) {
    QString text;
    for (const QStringList& record : records) {
        QStringList cells;
        for (const QString& value : record) {
            cells << csv_cell(value);
        }
        text += cells.join(',') + "\r\n";
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QString spreadsheet_text(const QString& text) {
    static const QString starts_formula = QStringLiteral("=+-@\t\r'");
    return !text.isEmpty() && starts_formula.contains(text[0]) ? '\'' + text : text;
}

QString from_spreadsheet_text(const QString& cell) { return cell.startsWith('\'') ? cell.mid(1) : cell; }

}  // namespace exchange
