#pragma once

#include <QString>

#include "core/study/memory_model.h"
#include "core/study/subject_replay.h"

namespace data {
class Connection;
}  // namespace data

namespace study {

// How many days back a kept replay holds the expected score of each day: the longest series
// 学習記録 draws.
constexpr int summary_days = 30;

// The replay of a subject's record as it stands on `today`, for its questions as they stand. The
// replay is kept in the file (学習集計) and taken up again where it stopped: only the answers
// added since are read, unless the record or the subject's questions changed otherwise, when the
// whole record is replayed and kept anew. Either way the result is what a replay of the whole
// record gives. `model` must outlive the replay.
//
// `run`, when given, tells how it went: taken up from the kept replay or not, and how many
// answers were read.
struct ReplayRun {
    bool taken_up = false;
    int answers_read = 0;
};
SubjectReplay replay_record(data::Connection& connection, const QString& subject, qint64 today,
                            const MemoryModel& model, ReplayRun* run = nullptr);

}  // namespace study
