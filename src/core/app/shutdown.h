#pragma once

#include "core/app/app_context.h"
#include "core/data/compaction.h"

namespace app {

// More launches than this since the last reset make the shutdown compact the database.
inline constexpr int launch_limit = 50;

// The database part of closing the practice window, in this order: renumbering the five subject
// tables when maintenance is due (the editor was opened), the launch counter (over the limit: back
// to 0 and maintenance due), closing the settings row and the connection (the caller has closed
// its question sets), and compacting the database when maintenance is due. Every step is attempted on its own and nothing is
// reported: the window closes whatever happens here. With the database already closed (the subject
// chooser's quit) only the compaction is left to do.
//
// `checkpoint` is called with 1, 2, 3, ... before each step that runs (each table's renumbering
// and its halfway point, the counter, the closing, each step of the compaction); the crash test stops
// the process there.
//
// `phase`, when given, is called as each part of the maintenance begins, on the thread that runs
// the shutdown, so that a window can say what is being done.
enum class ShutdownPhase { checking, renumbering, compacting };
void run_shutdown(AppContext& context, const data::StepHook& checkpoint = {},
                  const std::function<void(ShutdownPhase)>& phase = {});

// What a window says while the shutdown is in `phase`.
QString shutdown_phase_text(ShutdownPhase phase);

}  // namespace app
