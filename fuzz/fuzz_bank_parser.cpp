// The bank text parser: any file is either read into questions or refused with a BankError,
// never a crash, a hang or another exception.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "core/data/question_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString path = QDir(folder.path()).filePath("航空法規.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        const data::BankSubject subject = data::parse_bank_subject(path, folder.path());
        for (const data::BankQuestion& q : subject.questions) {
            if (q.correct < 1 || q.correct > 5) {
                std::abort();  // a question the parser lets through must be answerable
            }
        }
    } catch (const data::BankError&) {
    }
    return 0;
}
