#include "core/app/shutdown.h"

#include <array>

#include "core/app/program_config.h"
#include "core/app/renumber.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"

namespace app {

namespace {

// A failed step must not stop the ones after it.
template <typename Step>
void attempt(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

void run_shutdown(AppContext& context, const data::StepHook& checkpoint,
                  const std::function<void(ShutdownPhase)>& phase) {
    const auto begin = [&](ShutdownPhase p) {
        if (phase) {
            phase(p);
        }
    };
    int reached = 0;
    const auto pass = [&] {
        if (checkpoint) {
            checkpoint(++reached);
        }
    };
    // The recordsets point at the connection; once it is gone nothing of them may be touched.
    const bool database_open = context.db_connection != nullptr;
    // A file SQLite has called damaged is never written again: no renumbering, no counter, no
    // compaction. Before the maintenance writes anything the whole file is checked once.
    bool checked = false;
    const auto writable = [&] {
        if (!checked && database_open && !context.database_damaged) {
            checked = true;
            begin(ShutdownPhase::checking);
            attempt([&] {
                context.database_damaged = true;
                context.database_damaged = !context.db_connection->intact();
            });
        }
        return !context.database_damaged;
    };

    if (context.maintenance_due && database_open && writable()) {
        begin(ShutdownPhase::renumbering);
        using namespace data::table;
        for (const QString& t : {engineering, meteorology, navigation, communications, law}) {
            attempt([&] {
                pass();
                renumber_table(*context.db_connection, t, pass);
            });
        }
    }

    if (database_open) {
        attempt([&] {
            pass();
            bool readable = false;
            const qint64 launches = context.settings().value(data::field::launch_count).toLongLong(&readable);
            if (!readable || launches <= launch_limit || !writable()) {
                return;
            }
            attempt([&] { context.settings().set_value(data::field::launch_count, 0); });
            attempt([&] { context.settings_rs->update(); });
            context.maintenance_due = true;
        });
    }

    attempt(pass);
    context.close_database();

    if (context.maintenance_due && !context.database_damaged) {
        begin(ShutdownPhase::compacting);
        attempt([&] {
            const std::optional<QString> password = read_database_password(context.ini_path());
            if (password) {
                data::compact_database(context.program_folder, AppContext::data_file_name(), *password,
                                       [&](int) { pass(); });
            }
        });
    }
}

QString shutdown_phase_text(ShutdownPhase phase) {
    switch (phase) {
        case ShutdownPhase::checking:
            return QStringLiteral("データベースを確かめています");
        case ShutdownPhase::renumbering:
            return QStringLiteral("問題番号を付け直しています");
        case ShutdownPhase::compacting:
            return QStringLiteral("データベースを整理しています");
    }
    return QString();
}

}  // namespace app
