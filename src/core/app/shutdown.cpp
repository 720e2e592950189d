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

void run_shutdown(AppState& state, const data::StepHook& checkpoint) {
    int reached = 0;
    const auto pass = [&] {
        if (checkpoint) {
            checkpoint(++reached);
        }
    };
    // The recordsets point at the connection; once it is gone nothing of them may be touched.
    const bool database_open = state.db_connection != nullptr;
    // A file SQLite has called damaged is never written again: no renumbering, no counter, no
    // compaction. Before the maintenance writes anything the whole file is checked once.
    bool checked = false;
    const auto writable = [&] {
        if (!checked && database_open && !state.database_damaged) {
            checked = true;
            attempt([&] {
                state.database_damaged = true;
                state.database_damaged = !state.db_connection->intact();
            });
        }
        return !state.database_damaged;
    };

    if (state.maintenance_due && database_open && writable()) {
        using namespace data::table;
        for (const QString& t : {engineering, meteorology, navigation, communications, law}) {
            attempt([&] {
                pass();
                renumber_table(state, t, pass);
            });
        }
    }

    if (database_open) {
        attempt([&] {
            pass();
            bool readable = false;
            const qint64 launches = state.settings().value(data::field::launch_count).toLongLong(&readable);
            if (!readable || launches <= launch_limit || !writable()) {
                return;
            }
            attempt([&] { state.settings().set_value(data::field::launch_count, 0); });
            attempt([&] { state.settings_rs->update(); });
            state.maintenance_due = true;
        });
    }

    attempt(pass);
    state.close_database();

    if (state.maintenance_due && !state.database_damaged) {
        attempt([&] {
            const std::optional<QString> password = read_database_password(state.ini_path());
            if (password) {
                data::compact_database(state.program_folder, AppState::data_file_name(), *password,
                                       [&](int) { pass(); });
            }
        });
    }
}

}  // namespace app
