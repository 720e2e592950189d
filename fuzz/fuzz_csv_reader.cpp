// The spreadsheet reader: any bytes are either read or refused with a BankError, never a crash,
// a hang or another exception. What the CSV splitter reads, written out again and read back,
// gives the same cells.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "core/data/question_bank.h"
#include "core/exchange/csv_table.h"
#include "core/exchange/question_exchange.h"

namespace {

void check_round_trip(const QByteArray& bytes) {
    std::vector<exchange::CsvRecord> records;
    try {
        records = exchange::parse_csv("fuzz.csv", exchange::decode_spreadsheet_text("fuzz.csv", bytes));
    } catch (const data::BankError&) {
        return;
    }
    std::vector<QStringList> cells;
    for (const exchange::CsvRecord& r : records) {
        cells.push_back(r.cells);
    }
    const QByteArray written = exchange::csv_document(cells);
    const std::vector<exchange::CsvRecord> again =
        exchange::parse_csv("again.csv", exchange::decode_spreadsheet_text("again.csv", written));
    if (again.size() != cells.size()) {
        std::abort();
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (again[i].cells != cells[i]) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check_round_trip(bytes);

    static QTemporaryDir folder;
    static const QString path = QDir(folder.path()).filePath("航空法規.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(bytes);
    file.close();
    try {
        for (const data::BankSubject& subject : exchange::read_folder(folder.path(), exchange::Format::csv)) {
            for (const data::BankQuestion& q : subject.questions) {
                if (q.correct < 1 || q.correct > 5) {
                    std::abort();  // a question the reader lets through must be answerable
                }
            }
        }
    } catch (const data::BankError&) {
    }
    return 0;
}
