#pragma once

#include "core/app/app_context.h"

namespace app {

enum class OpenOutcome { opened, wrong_version, not_found, damaged, cannot_update };

// Opens the question database of the program folder into the context: the connection and the
// settings row. A wrong version closes both again; any other failure (no file, no password
// setting, wrong password, not a database, no settings table or row or version field) is
// not_found, and so is a file that lacks a table or field the program reads. A file with a damaged
// page (SQLite's quick check reads every page in use) is damaged. An opened file from an older
// version is given the later tables and columns in one transaction; a file that cannot take them
// (read-only, full disk, a name already taken) is cannot_update, with the plain reason in `reason`
// when there is one. Nothing on disk is changed by a failed attempt. Once the file is open, the
// working copies an interrupted maintenance left in the program folder are removed.
OpenOutcome open_question_database(AppContext& context, QString* reason = nullptr);
// The same for a database file and settings file named by the caller (the bank tool). Opened
// read-only, the file is never written: an older file is read as it stands, without the later
// tables and columns.
enum class Access { read_write, read_only };
OpenOutcome open_question_database(AppContext& context, const QString& database_path, const QString& ini_path,
                                   QString* reason = nullptr, Access access = Access::read_write);

}  // namespace app
