#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/data/question_bank.h"

namespace exchange {

// The text of a file written by a spreadsheet program: UTF-8 with or without a byte order
// mark, or else Shift_JIS in its Windows form (CP932), which Japanese spreadsheet programs write
// by default. Throws data::BankError when the bytes are neither.
QString decode_spreadsheet_text(const QString& path, const QByteArray& bytes);

// The same for bytes read a piece at a time: which of the two codes the whole source is in
// (throws data::BankError as decode_spreadsheet_text does), then its text piece by piece in that
// code, with the bytes read so far.
enum class TextCode { utf8, cp932 };
TextCode spreadsheet_code(const QString& path, const data::ByteSource& bytes);
void decode_spreadsheet_pieces(const QString& path, const data::ByteSource& bytes, TextCode code,
                               const std::function<void(const QString& text, qint64 bytes_read)>& each);

// One record of a CSV file: its cells, the row a spreadsheet program shows it in (the place
// given in messages) and the text line it starts on (a quoted cell may hold line breaks, so a
// record can span lines and the two differ).
struct CsvRecord {
    int line = 0;  // the spreadsheet's row, from 1
    int text_line = 0;
    QStringList cells;
};

// Splits CSV text into records: cells separated by commas, a cell in double quotes may hold
// commas, line breaks (kept as they are) and doubled quotes. Records end at CR LF, LF or CR. A
// byte order mark at the start of a line (left where files were joined) is dropped. Throws
// data::BankError for a quoted cell that is never closed, or one followed by more text before the
// next comma (most often a quote left open further up, which swallowed the lines between).
std::vector<CsvRecord> parse_csv(const QString& path, const QString& text);
// The same, handing each record on as soon as it is read, with how much of the text is read and
// the whole length, so that a file of a million rows is never held as cells all at once.
using CsvRecordSink = std::function<void(CsvRecord&& record, qsizetype read, qsizetype length)>;
void parse_csv(const QString& path, const QString& text, const CsvRecordSink& each);

// The same over text that arrives in pieces (a file decoded as it is read): feed() hands on every
// record the text so far completes, finish() the last one and refuses a quote left open. `read` counts
// the characters fed so far; `length` is handed on as given.
class CsvParser {
public:
    CsvParser(QString path, CsvRecordSink each, qsizetype length = -1);
    void feed(const QString& piece);
    void finish();

private:
    void take(bool last);
    void end_cell();
    void end_record(qsizetype at);

    QString path_;
    CsvRecordSink each_;
    qsizetype length_;
    QString pending_;       // text fed and not yet taken apart
    qsizetype taken_ = 0;   // characters taken apart before pending_
    int rows_ = 0;          // records handed on so far
    CsvRecord record_;
    QString cell_;
    int line_ = 1;
    bool quoted_ = false;   // inside a quoted cell
    bool closed_ = false;   // a quoted cell has just been closed
    int quote_line_ = 0;
    bool record_open_ = false;  // something has been read since the last record ended
};

// A CSV file as spreadsheet programs open it correctly: UTF-8 with a byte order mark, records
// ending in CR LF, a cell quoted when it holds a comma, a quote, a line break, a semicolon or a
// tab (the last two split cells in some spreadsheet programs' default settings).
QByteArray csv_document(const std::vector<QStringList>& records);

// A text as a cell that a spreadsheet program shows as text and never runs as a formula: one that
// starts with =, +, -, @, a tab or a carriage return gets a leading ', as does one that starts
// with ' itself, so that from_spreadsheet_text gives every text back as it was.
QString spreadsheet_text(const QString& text);

// The text of a cell written by spreadsheet_text (or typed with the spreadsheet's own leading ').
QString from_spreadsheet_text(const QString& cell);

}  // namespace exchange
