#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace data {

// Called with a step's number just before the step runs. Empty in the program; the crash test
// stops the process there to show that no moment leaves the folder without its database.
using StepHook = std::function<void(int step)>;

// The steps of compact_database, in the order they run.
enum class CompactionStep : int {
    clear_leftovers = 1,  // copies and journals left by an interrupted run
    copy_working,         // the database → "kesp.mdb"
    export_compacted,     // "kesp.mdb" checked whole, then → "kesp_temp.mdb" with the same password
                          // (and the subjects due for it renumbered on the way)
    verify_compacted,     // opens with the password, integrity_check, the same tables, row counts,
                          // indexes and triggers
    flush_compacted,      // its bytes on disk before its name may replace the database
    replace_database,     // rename(2): the folder holds either the old file or the new one
    flush_folder,         // makes the rename itself durable
    remove_working,       // "kesp.mdb" has served
};
inline constexpr int compaction_step_count = 8;

inline const QString working_copy_name = QStringLiteral("kesp.mdb");
inline const QString compacted_copy_name = QStringLiteral("kesp_temp.mdb");

// Replaces folder/data_file_name by a compacted copy of itself with the same password. The
// database is never deleted: the copy is made and checked beside it and renamed over it, so a
// failure or a power cut at any point leaves a complete database under its own name.
//
// A database that fails SQLite's integrity check is never replaced.
//
// The subject tables in `renumber` are numbered 1, 2, 3, ... in the order of 例題番号 on the way into
// the copy (as renumber_by_example_number would number them in the file), so that the numbering
// after an edit costs no writes of its own and the database holds either its old numbers or the
// new ones, never some of each. A subject whose 番号 a trigger of the file watches is renumbered by
// updates in the working copy instead, so that its trigger does what it would do in the file; an
// update refused there leaves that subject's numbers as they were. The copy is then checked to be
// numbered through in every subject renumbered.
//
// Returns true when the database was replaced. On false the database is as it was and the working
// copies are gone, except where something that is not a file stands in their way (a folder named
// like them), which is left alone. Nothing is reported and nothing is thrown.
bool compact_database(const QString& folder, const QString& data_file_name, const QString& password,
                      const StepHook& before_step = {}, const QStringList& renumber = {});

// Removes what an interrupted compaction left in the folder: the two copies and their journals,
// which only the next compaction would otherwise clear. The database is never among them. Errors
// are ignored.
void remove_compaction_leftovers(const QString& folder);

}  // namespace data
