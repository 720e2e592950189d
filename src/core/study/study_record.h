#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace data {
class Connection;
}  // namespace data

namespace study {

// How a question went the first time it was met in a pass. Stored as these numbers.
enum class Outcome { right = 0, wrong = 1, skipped = 2 };

struct Answer {
    qint64 question_id = 0;
    QString subject;
    QDateTime at;
    Outcome outcome = Outcome::right;
    qint64 seconds = 0;
    int picked = 0;  // the choice picked (1..5 as stored), 0 for none
};

// A weak-question pass asked for from the 学習記録 window: the subject and the identities of the
// questions it holds.
struct WeakPassRequest {
    QString subject;
    QSet<qint64> questions;
    bool bookmarked = false;  // the ★ questions rather than the weak ones
    // Set for a pass of questions found by 問題検索: the identities in the order dealt, the
    // chosen one first (`questions` is then not read).
    QList<qint64> found_order = {};
};

// Adds one row to the record. A single statement: on its own it is its own transaction, inside
// the caller's it commits together with the marks.
void add_answer(data::Connection& connection, const Answer& answer);

// Forgets everything recorded for one subject.
void clear_record(data::Connection& connection, const QString& subject);

// How many answers (skips included) the record holds for one subject: what clear_record forgets.
int record_size(data::Connection& connection, const QString& subject);

// The record of the pass under way: one row per question, written the moment the question is
// first answered or skipped; a second try at the same question in the same pass (after a wrong
// answer, or when the skipped questions come round again) adds nothing. A skipped question's row
// takes the first real answer it gets later in the pass: that answer is the question's answer.
class PassRecorder {
public:
    // Off, nothing is written (the benchmark compares the two).
    bool enabled = true;

    void start_pass() { recorded_.clear(); }
    void question_shown(const QDateTime& now) { shown_at_ = now; }
    // True when a row was written. `picked`: the choice given (1..5 as stored), 0 for a skip.
    bool answered(data::Connection& connection, const QString& subject, qint64 question_id, Outcome outcome,
                  const QDateTime& now, int picked = 0);

private:
    // The questions recorded in this pass; for one still standing as skipped, its row's rowid.
    QHash<qint64, qint64> recorded_;
    QDateTime shown_at_;
};

}  // namespace study
