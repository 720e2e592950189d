#include "core/exchange/csv_table.h"

#include <algorithm>
#include <iconv.h>

#include "core/data/question_bank.h"

namespace exchange {

namespace {

// CP932 through the C library's converter, which stops at the first byte that is no CP932 and
// so tells where it is (Qt's converter for it substitutes such bytes without a reliable sign).
// `utf8_failure` is where the file stopped being UTF-8: a file that fails in both is reported at
// the later place, as it is most likely written in that code.
QString decode_cp932(const QString& path, const QByteArray& bytes, const data::BankError& utf8_failure) {
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1)) {
        throw data::BankError(path, 0, "この環境では Shift_JIS のファイルを読めません");
    }
    QByteArray input = bytes;
    QByteArray output(bytes.size() * 2 + 4, Qt::Uninitialized);  // one UTF-16 unit per byte at most
    char* in = input.data();
    size_t in_left = size_t(input.size());
    char* out = output.data();
    size_t out_left = size_t(output.size());
    const size_t result = iconv(cd, &in, &in_left, &out, &out_left);
    iconv_close(cd);
    if (result == size_t(-1)) {
        const int line = int(bytes.left(in - input.data()).count('\n')) + 1;
        throw data::BankError(path, std::max(line, utf8_failure.line), "文字コードが UTF-8 でも Shift_JIS でもありません");
    }
    output.truncate(output.size() - qsizetype(out_left));
    return QString(reinterpret_cast<const QChar*>(output.constData()), output.size() / 2);
}

}  // namespace

QString decode_spreadsheet_text(const QString& path, const QByteArray& bytes) {
    try {
        return data::decode_utf8(path, bytes);
    } catch (const data::BankError& not_utf8) {
        // Japanese text in Shift_JIS is practically never valid UTF-8 as well, so a file that
        // fails as UTF-8 is read as CP932, the Windows form of Shift_JIS.
        return decode_cp932(path, bytes, not_utf8);
    }
}

std::vector<CsvRecord> parse_csv(const QString& path, const QString& text) {
    std::vector<CsvRecord> records;
    parse_csv(path, text, [&](CsvRecord&& record, qsizetype, qsizetype) { records.push_back(std::move(record)); });
    return records;
}

void parse_csv(const QString& path, const QString& text, const CsvRecordSink& each) {
    int rows = 0;  // records handed on so far
    CsvRecord record;
    QString cell;
    int line = 1;
    bool quoted = false;       // inside a quoted cell
    bool closed = false;       // a quoted cell has just been closed
    int quote_line = 0;
    bool record_open = false;  // something has been read since the last record ended
    auto end_cell = [&] {
        record.cells << cell;
        cell.clear();
        closed = false;
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto end_record = [&] {
        end_cell();
        record.line = ++rows;
        each(std::move(record), i, n);
        record = CsvRecord{};
        record_open = false;
    };
    auto row_here = [&] { return rows + 1; };
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                    closed = true;
                }
            } else {
                if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n'))) {
                    ++line;
                }
                cell += c;
            }
            continue;
        }
        if (!record_open) {
            record.text_line = line;
            record_open = true;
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
            end_record();
            ++line;
        } else if (closed && c == ' ') {
            // blanks between the closing quote and the comma say nothing
        } else if (closed) {
            throw data::BankError(path, row_here(),
                                  QString("引用符 \" で囲んだセル (テキストの %1 行目から) の閉じる \" のあとに文字があります。"
                                          "セルの中の \" は \"\" と二つ重ねます。前のどこかで引用符が閉じられていない"
                                          "こともあります")
                                      .arg(quote_line));
        } else if (c == '"' && cell.isEmpty()) {
            quoted = true;
            quote_line = line;
        } else {
            cell += c;
        }
    }
    if (quoted) {
        throw data::BankError(path, row_here(),
                              QString("引用符 \" で始まるセル (テキストの %1 行目) が閉じられていません").arg(quote_line));
    }
    if (record_open) {
        end_record();
    }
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
