#include "core/study/record_summary.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "core/study/readiness.h"
#include "core/study/study_record.h"

namespace study {

namespace {

using data::quoted;

// How many answers after a kept replay a reading takes up again rather than keep the replay anew.
constexpr int answers_kept_unwritten = 2000;

struct KeptReplay {
    qint64 changes = 0;
    qint64 seen_changes = 0;
    qint64 last_row = 0;
    QByteArray content;
};

std::optional<KeptReplay> read_kept(data::Connection& connection, const QString& subject) {
    using namespace data::field;
    data::Statement row = connection.prepare("select " + quoted(summary_changes) + ", " +
                                             quoted(summary_seen_changes) + ", " + quoted(summary_last_row) + ", " +
                                             quoted(summary_content) + " from " +
                                             quoted(data::table::record_summary) + " where " + quoted(data::field::subject) + " = ?");
    row.bind(1, subject);
    if (!row.step()) {
        return std::nullopt;
    }
    return KeptReplay{row.column(0).toLongLong(), row.column(1).toLongLong(), row.column(2).toLongLong(),
                      row.column(3).toByteArray()};
}

qint64 last_record_row(data::Connection& connection) {
    data::Statement last = connection.prepare("select coalesce(max(rowid), 0) from " + quoted(data::table::study_record));
    return last.step() ? last.column(0).toLongLong() : 0;
}

bool comes_after(const RecordedAnswer& later, const std::optional<RecordedAnswer>& earlier) {
    return !earlier || later.at > earlier->at || (later.at == earlier->at && later.row > earlier->row);
}

void keep(data::Connection& connection, const QString& subject, qint64 changes, qint64 last_row,
          const SubjectReplay& replay) {
    using namespace data::field;
    data::Statement store = connection.prepare(
        "insert or replace into " + quoted(data::table::record_summary) + " (" + quoted(data::field::subject) + ", " +
        quoted(summary_changes) + ", " + quoted(summary_seen_changes) + ", " + quoted(summary_last_row) + ", " +
        quoted(summary_content) + ") values (?1, ?2, ?2, ?3, ?4)");
    store.bind(1, subject).bind(2, changes).bind(3, last_row).bind(4, replay.to_bytes());
    store.run();
}

}  // namespace

// The subject's questions that have an identity: what a kept replay was made for. Counted on the
// identity's index, without reading the rows.
qint64 question_count(data::Connection& connection, const QString& subject) {
    data::Statement count = connection.prepare("select count(*) from " + quoted(subject) + " where " +
                                               quoted(data::field::question_id) + " is not null");
    return count.step() ? count.column(0).toLongLong() : -1;
}

SubjectReplay replay_record(data::Connection& connection, const QString& subject, qint64 today,
                            const MemoryModel& model, ReplayRun* run) {
    ReplayRun ignored;
    ReplayRun& last_run = run ? *run : ignored;
    if (!data::is_subject_table(subject)) {
        throw data::DataError("not a subject table: " + subject.toStdString());
    }
    const qint64 keep_from = today - summary_days + 1;
    const bool can_keep = data::has_table(connection, data::table::record_summary);
    const qint64 last_row = last_record_row(connection);
    const std::optional<KeptReplay> kept = can_keep ? read_kept(connection, subject) : std::nullopt;

    last_run = {};
    std::optional<SubjectReplay> replay;
    // The triggers count every change of the record and of the questions' identities, answers and
    // choices, and every deletion; a question added shows in the count.
    if (kept && kept->changes == kept->seen_changes && kept->last_row <= last_row) {
        replay = SubjectReplay::from_bytes(kept->content, model, keep_from);
        if (replay && replay->question_count() != question_count(connection, subject)) {
            replay.reset();
        }
    }
    bool changed = !kept;
    if (replay) {
        const std::vector<RecordedAnswer> added = read_answers(connection, subject, kept->last_row);
        if (added.empty() || comes_after(added.front(), replay->last_answer())) {
            for (const RecordedAnswer& a : added) {
                replay->answer(a);
            }
            last_run = {true, int(added.size())};
            // Writing a replay costs more than taking up a few answers again: a pass or two is
            // left to the next reading.
            changed = changed || int(added.size()) >= answers_kept_unwritten;
        } else {
            replay.reset();  // an answer dated before those already taken: replay the whole record
        }
    }
    if (!replay) {
        replay.emplace(read_question_facts(connection, subject), model, keep_from);
        const std::vector<RecordedAnswer> all = read_answers(connection, subject);
        for (const RecordedAnswer& a : all) {
            replay->answer(a);
        }
        last_run = {false, int(all.size())};
        changed = true;
    }
    changed = replay->close_days_before(today) > 0 || changed;
    if (can_keep && changed) {
        try {
            keep(connection, subject, kept ? kept->changes : 0, last_row, *replay);
        } catch (const data::DataError&) {
            // A file that takes no writes: the figures stand, the next reading replays again.
        }
    }
    return std::move(*replay);
}

}  // namespace study
