#pragma once

#include <QString>
#include <optional>

namespace app {

// soranote.ini in the program folder. It holds the database password, which is deliberately
// kept out of the executable.
std::optional<QString> read_database_password(const QString& ini_path);

}  // namespace app
