#include "core/app/app_state.h"

#include <QDir>

#include "core/data/data_error.h"

namespace app {

QString AppState::data_file_name() {
    return "kesp" + QString::number(data_version).trimmed() + ".dat";
}

QString AppState::data_file_path() const { return QDir(program_folder).filePath(data_file_name()); }

QString AppState::ini_path() const { return QDir(program_folder).filePath("soranote.ini"); }

data::Recordset& AppState::settings() {
    if (!settings_rs) {
        throw data::DataError("the settings are not open");
    }
    settings_rs->move_first();
    return *settings_rs;
}

void AppState::close_database() {
    question_rs.reset();
    settings_rs.reset();
    db_connection.reset();
}

}  // namespace app
