#include "app/open_database.h"

#include "app/program_config.h"
#include "data/data_error.h"
#include "data/schema.h"
#include "exam/paper_settings.h"

namespace app {

OpenOutcome open_question_database(AppState& state) {
    try {
        const std::optional<QString> password = read_database_password(state.ini_path());
        if (!password) {
            return OpenOutcome::not_found;
        }
        state.db_connection = data::Connection::open(state.data_file_path(), *password);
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

bool upgrade_question_database(AppState& state) {
    try {
        // Files made before the mock paper lack its tables.
        if (!exam::has_exam_tables(*state.db_connection)) {
            data::Transaction transaction(*state.db_connection);
            exam::create_exam_tables(*state.db_connection);
            transaction.commit();
        }
        return true;
    } catch (const data::DataError&) {
        return false;
    }
}

}  // namespace app
