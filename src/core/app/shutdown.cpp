#include "core/app/shutdown.h"

#include <QDir>
#include <array>
#include <optional>

#include "core/app/program_config.h"
#include "core/app/renumber.h"
#include "core/data/connection.h"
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

    // After an edit the subjects are renumbered on the way into the compacted copy, which is
    // written anyway; only when no compaction can follow are the rows renumbered in the file.
    using namespace data::table;
    const QStringList subjects{engineering, meteorology, navigation, communications, law};
    const auto renumber_in_file = [&](data::Connection& connection) {
        for (const QString& t : subjects) {
            attempt([&] {
                pass();
                renumber_table(connection, t, pass);
            });
        }
    };
    const bool renumber_due = context.maintenance_due && database_open && writable();
    std::optional<QString> password;
    if (renumber_due) {
        begin(ShutdownPhase::renumbering);
        attempt([&] { password = read_database_password(context.ini_path()); });
        if (!password) {
            renumber_in_file(*context.db_connection);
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
        const bool renumbering = renumber_due && password;
        bool replaced = false;
        attempt([&] {
            if (!password) {
                password = read_database_password(context.ini_path());
            }
            if (password) {
                replaced = data::compact_database(context.program_folder, AppContext::data_file_name(), *password,
                                                  [&](int) { pass(); }, renumbering ? subjects : QStringList());
            }
        });
        // The compaction gave up and the database is as it was: the numbers go into the file
        // itself, as they would without a compaction.
        if (renumbering && !replaced) {
            attempt([&] {
                const auto connection =
                    data::Connection::open(QDir(context.program_folder).filePath(AppContext::data_file_name()),
                                           *password);
                renumber_in_file(*connection);
            });
        }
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
