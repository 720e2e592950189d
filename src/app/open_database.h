#pragma once

#include "app/app_state.h"

namespace app {

enum class OpenOutcome { opened, wrong_version, not_found, damaged };

// Opens the question database of the program folder into the state: the connection and the
// settings row. A wrong version closes both again; any other failure (no file, no password
// setting, wrong password, not a database, no settings table or row or version field) is
// not_found, and so is a file that lacks a table or field the program reads. A file with a damaged
// page (SQLite's quick check reads every page in use) is damaged. Nothing on disk is changed by a
// failed attempt.
OpenOutcome open_question_database(AppState& state);

// Brings an opened database up to date: what files made by earlier versions lack is added in
// one transaction, so the file holds either all of it or none. False when the file cannot
// take it (it is then as it was), with the plain reason when there is one.
bool upgrade_question_database(AppState& state, QString* reason = nullptr);

}  // namespace app
