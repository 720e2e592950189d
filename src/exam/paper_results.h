#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace data {
class Connection;
}

namespace exam {

// What is kept of a paper once it is over.
struct PaperRecord {
    QDateTime taken_at;
    QString subject;
    int score = 0;
    bool passed = false;
    qint64 seconds_used = 0;
    int question_count = 0;
    int correct_count = 0;

    bool operator==(const PaperRecord&) const = default;
};

// Adds a paper's result to the file in one transaction.
void save_paper_result(data::Connection& connection, const PaperRecord& record);
// Every kept result of a subject, oldest first.
std::vector<PaperRecord> paper_history(data::Connection& connection, const QString& subject);

}  // namespace exam
