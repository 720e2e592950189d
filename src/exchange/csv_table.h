#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace exchange {

// The text of a file written by a spreadsheet program: UTF-8 with or without a byte order
// mark, or else Shift_JIS in its Windows form (CP932), which Japanese spreadsheet programs write
// by default. Throws data::BankError when the bytes are neither.
QString decode_spreadsheet_text(const QString& path, const QByteArray& bytes);

// One record of a CSV file: its cells and the line it starts on (a quoted cell may hold line
// breaks, so a record can span lines).
struct CsvRecord {
    int line = 0;
    QStringList cells;
};

// Splits CSV text into records: cells separated by commas, a cell in double quotes may hold
// commas, line breaks (kept as they are) and doubled quotes. Records end at CR LF, LF or CR.
// Throws data::BankError for a quoted cell that is never closed.
std::vector<CsvRecord> parse_csv(const QString& path, const QString& text);

// A CSV file as spreadsheet programs open it correctly: UTF-8 with a byte order mark, records
// ending in CR LF, a cell quoted when it holds a comma, a quote or a line break.
QByteArray csv_document(const std::vector<QStringList>& records);

}  // namespace exchange
