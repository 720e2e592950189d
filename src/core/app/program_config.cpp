/*
 * Reads the database password from the database/password key of the settings file at ini_path.
 */
#include "core/app/program_config.h"

#include <QFileInfo>
#include <QSettings>

namespace app {

std::optional<QString> read_database_password(const QString& ini_path) {
    if (!QFileInfo(ini_path).isFile()) {
        return std::nullopt;
    }
    const QSettings ini(ini_path, QSettings::IniFormat);
    const QVariant password = ini.value("database/password");
    // An absent key and an empty value both count as no password.
    if (!password.isValid() || password.toString().isEmpty()) {
        return std::nullopt;
    }
    return password.toString();
}

}  // namespace app
