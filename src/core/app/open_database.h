#pragma once

#include "core/app/app_context.h"

namespace app {

enum class OpenOutcome {
    opened,
    wrong_version,
    not_found,       // no database file
    damaged,         // a damaged page (the first one too), or an empty file
    cannot_update,   // an older file that cannot take the later tables and columns
    no_password,     // no settings file, or no password in it
    wrong_password,  // the file does not open with the password: keyed with another one, or no
                     // database of ours at all (the two cannot be told apart without the key)
    incomplete,      // a table, a field or the settings row the program reads is missing
    unreadable,      // the file is there but cannot be read: no permission, something that is no
                     // file in its place or in the place of its journal
};

// Opens the question database of the program folder into the context: the connection and the
// settings row. Every failure closes both again and gives its own outcome, with the plain reason
// in `reason` where the outcome alone does not say it (which table or field is missing, what is
// in the way). A file with a damaged page (SQLite's quick check reads every page in use) is
// damaged, and so is one whose first page is damaged while the later ones are authentic under the
// password. An opened file from an older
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

// The same opening in two steps, so that the check of every page, which grows with the file, can
// run while the program shows something. The first step is everything but that check and reads
// only: the file, the key, the tables and fields, the settings row, the version. An outcome other
// than opened has closed the context again.
OpenOutcome open_question_database_unchecked(AppContext& context, QString* reason = nullptr);
// The check of every page on a read-only connection of its own, which it closes again: opened for
// an intact file, damaged, or unreadable with its reason. Touches no context and writes nothing,
// so it may run on another thread while the context's connection stays open.
OpenOutcome check_question_database(const QString& database_path, const QString& ini_path, QString* reason = nullptr);
// The second step, with the check's verdict and reason: a verdict other than opened closes the
// context and is the outcome; an intact file gets the later tables and columns (the opening's first
// write) and the working copies of a maintenance cut short are removed, as above.
OpenOutcome finish_opening(AppContext& context, OpenOutcome verdict, const QString& verdict_reason,
                           QString* reason = nullptr);

// The start-up's message for a failed opening: the program's own texts for a missing file, a
// wrong version and a damaged file, and a plain reason of its own for each other failure.
QString opening_message(OpenOutcome outcome, const QString& reason);

}  // namespace app
