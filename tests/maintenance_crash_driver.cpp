// Runs the shutdown maintenance on a program folder and kills itself with SIGKILL at the k-th
// checkpoint, as a crash or a power cut would stop the program there. Used by
// test_maintenance_crash; not a test of its own.
//
//   maintenance_crash_driver FOLDER K edit|counter|open
//
// edit: the question editor was opened in the run (renumbering and compaction); counter: the launch
// counter stands at 51 (compaction only). K = 0 runs to the end and prints how many checkpoints
// were passed. open: only the start-up's opening of the database, then the end.
//
// Under the power-cut shim (tests/support/power_cut_shim.c, loaded with LD_PRELOAD) each checkpoint
// is passed on to it as well, so that it can tell which step a write belongs to.
#include <dlfcn.h>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/shutdown.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 4 || (args[3] != "edit" && args[3] != "counter" && args[3] != "open")) {
        std::fprintf(stderr, "usage: maintenance_crash_driver FOLDER K edit|counter|open\n");
        return 2;
    }
    const int stop_at = args[2].toInt();

    app::AppContext context(args[1]);
    if (app::open_question_database(context) != app::OpenOutcome::opened) {
        return 3;
    }
    if (args[3] == "open") {
        return 0;
    }
    if (args[3] == "edit") {
        context.maintenance_due = true;
    } else {
        data::Recordset& settings = context.settings();
        settings.set_value(data::field::launch_count, 51);
        settings.update();
    }

    using ShimCheckpoint = void (*)(int);
    const auto shim = reinterpret_cast<ShimCheckpoint>(dlsym(RTLD_DEFAULT, "soranote_shim_checkpoint"));
    int passed = 0;
    app::run_shutdown(context, [&](int checkpoint) {
        passed = checkpoint;
        if (shim) {
            shim(checkpoint);
        }
        if (checkpoint == stop_at) {
            std::raise(SIGKILL);
        }
    });
    std::printf("%d\n", passed);
    return 0;
}
