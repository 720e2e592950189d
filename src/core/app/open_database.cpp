#include "core/app/open_database.h"

#include "core/app/program_config.h"
#include "core/app/settings_range.h"
#include "core/data/compaction.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"

namespace app {

OpenOutcome open_question_database(AppContext& context, QString* reason) {
    const OpenOutcome outcome = open_question_database(context, context.data_file_path(), context.ini_path(), reason);
    if (outcome == OpenOutcome::opened) {
        // Copies from a maintenance that was cut short would otherwise lie beside the database,
        // each as large as it, until the next maintenance.
        data::remove_compaction_leftovers(context.program_folder);
    }
    return outcome;
}

OpenOutcome open_question_database(AppContext& context, const QString& database_path, const QString& ini_path,
                                   QString* reason, Access access) {
    // A file that does not open with the password (a foreign file, a wrong password, a damaged
    // first page) is "not found"; damage further in is reported as such.
    bool opened = false;
    try {
        const std::optional<QString> password = read_database_password(ini_path);
        if (!password) {
            return OpenOutcome::not_found;
        }
        context.db_connection = data::Connection::open(
            database_path, *password,
            access == Access::read_only ? data::Connection::Mode::read_only : data::Connection::Mode::existing);
        opened = true;
        // Every table and field the program reads must be there before anything is shown; a
        // file without them is not the program's database. Only the schema is read here.
        if (!data::missing_schema(*context.db_connection, data::table::settings).isEmpty()) {
            context.close_database();
            return OpenOutcome::not_found;
        }
        for (const QString& subject : data::subject_tables_on_form()) {
            if (!data::missing_schema(*context.db_connection, subject).isEmpty()) {
                context.close_database();
                return OpenOutcome::not_found;
            }
        }
        // The same for the tables later versions added, and no trigger or view of anyone else's
        // that would run with the program's writes.
        if (const QStringList faults = data::layout_faults(*context.db_connection); !faults.isEmpty()) {
            if (reason) {
                *reason = faults.join('\n');
            }
            context.close_database();
            return OpenOutcome::not_found;
        }
        context.settings_rs = data::open_recordset(*context.db_connection, data::table::settings);
        context.settings_rs->set_read_rule(setting_in_range);
        data::Recordset& settings = context.settings();
        bool numeric = false;
        const qint64 version = settings.value(data::field::data_version).toLongLong(&numeric);
        if (!numeric || version != AppContext::data_version) {
            context.close_database();
            return OpenOutcome::wrong_version;
        }
        // Damage is looked for before anything is written: a file SQLite has found damaged is
        // never written to. Reads every page in use, which costs a few milliseconds per megabyte.
        if (!context.db_connection->intact(data::Connection::Check::quick)) {
            context.close_database();
            return OpenOutcome::damaged;
        }
        if (access == Access::read_only) {
            return OpenOutcome::opened;
        }
        // A file from an older version gets the later tables and columns, all or none.
        try {
            data::upgrade_schema(*context.db_connection);
        } catch (const data::DataError& e) {
            if (e.damaged()) {
                throw;
            }
            if (reason) {
                *reason = data::plain_reason(e);
            }
            context.close_database();
            return OpenOutcome::cannot_update;
        }
        return OpenOutcome::opened;
    } catch (const data::DataError& e) {
        context.close_database();
        return opened && e.damaged() ? OpenOutcome::damaged : OpenOutcome::not_found;
    }
}

}  // namespace app
