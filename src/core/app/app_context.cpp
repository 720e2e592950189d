#include "core/app/app_context.h"

#include <QDir>

#include "core/data/data_error.h"

namespace app {

QString AppContext::data_file_name() {
    return "kesp" + QString::number(data_version).trimmed() + ".dat";
}

QString AppContext::data_file_path() const { return QDir(program_folder).filePath(data_file_name()); }

QString AppContext::ini_path() const { return QDir(program_folder).filePath("soranote.ini"); }

data::Recordset& AppContext::settings() {
    if (!settings_rs) {
        throw data::DataError("the settings are not open");
    }
    settings_rs->move_first();
    return *settings_rs;
}

void AppContext::close_database() {
    settings_rs.reset();
    db_connection.reset();
}

}  // namespace app
