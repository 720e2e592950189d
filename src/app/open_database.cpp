#include "app/open_database.h"

#include "app/program_config.h"
#include "data/data_error.h"
#include "data/schema.h"

namespace app {

OpenOutcome open_question_database(AppState& state) {
    return open_question_database(state, state.data_file_path(), state.ini_path());
}

OpenOutcome open_question_database(AppState& state, const QString& database_path, const QString& ini_path) {
    try {
        const std::optional<QString> password = read_database_password(ini_path);
        if (!password) {
            return OpenOutcome::not_found;
        }
        state.db_connection = data::Connection::open(database_path, *password);
        state.settings_rs = data::open_recordset(*state.db_connection, data::table::settings);
        data::Recordset& settings = state.settings();
        bool numeric = false;
        const qint64 version = settings.value(data::field::data_version).toLongLong(&numeric);
        if (!numeric || version != AppState::data_version) {
            state.close_database();
            return OpenOutcome::wrong_version;
        }
        return OpenOutcome::opened;
    } catch (const data::DataError&) {
        state.close_database();
        return OpenOutcome::not_found;
    }
}

}  // namespace app
