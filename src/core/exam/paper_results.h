#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/study/study_record.h"

namespace data {
class Connection;
}

namespace exam {

class Paper;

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

// A handed-in paper's answers as the study record keeps them, one per question, taken at `at`:
// right, wrong, or skipped when left unanswered. Questions without an identity are left out.
std::vector<study::Answer> study_answers(const Paper& paper, const QString& subject, const QDateTime& at);

// Adds a paper's result, and its answers to the study record, to the file in one transaction.
void save_paper_result(data::Connection& connection, const PaperRecord& record,
                       const std::vector<study::Answer>& answers = {});
// How a kept result reads in a list: when it was sat, the score, the verdict and the time used.
QStringList history_texts(const PaperRecord& record);

// How many of a subject's results the lists show: the newest ones. Years of daily papers stay a
// few hundred; a file with far more (a script, a copy merged many times) must not hold up the
// windows that list them.
constexpr int listed_papers = 200;

// The newest `newest` kept results of a subject, oldest first; reads no more rows than that.
std::vector<PaperRecord> paper_history(data::Connection& connection, const QString& subject,
                                       int newest = listed_papers);
// True when the subject keeps more results than `shown` (a list of the newest then says so).
bool more_papers_than(data::Connection& connection, const QString& subject, int shown);

// Forgets every kept result of a subject (its paper settings stay).
void clear_paper_results(data::Connection& connection, const QString& subject);

}  // namespace exam
