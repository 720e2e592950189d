#pragma once

#include <QString>
#include <memory>

#include "core/app/single_instance.h"

namespace app {

inline const QString settings_file_name = QStringLiteral("soranote.ini");

// Where this copy keeps the question database, its settings file, the lock and the working
// copies of the maintenance.
struct DataLocation {
    QString folder;
    // Where a first start takes the database and the settings from. Empty when `folder` is the
    // program's own folder (the portable layout), which is used as it is.
    QString template_folder;

    bool portable() const { return template_folder.isEmpty(); }
};

// The program's own folder when it holds a database that this user may change, in a folder this
// user may write (a build folder, a portable copy): everything then stays beside the program.
// Otherwise `user_folder`, filled on its first use from a template: the program folder's own
// database when it has one (a read-only copy), else the installed one in `installed_folder`.
DataLocation choose_data_location(const QString& program_folder, const QString& user_folder,
                                  const QString& installed_folder);

// The installed database and settings for an executable in `program_folder`: share/soranote
// beside the bin/ folder it is installed in.
QString installed_template_folder(const QString& program_folder);

// The user's own data folder (under ~/.local/share); empty when the system names none.
QString user_data_folder();

enum class ClaimOutcome {
    ready,     // the folder is this copy's, with a database and settings to open
    running,   // another copy (or the bank tool) holds the folder's lock or the database's
    unusable,  // the folder cannot be made or locked, or the template cannot be copied
};

// Takes the data folder for this copy, in this order: makes the user's folder when it is missing
// (readable by its owner only), takes the folder's lock into `lock`, and, when the folder has no
// database yet, copies the template's settings and database into it, the database encrypted anew
// under a fresh random password that goes into the user's settings file in place of the
// template's (every installed copy would otherwise share the key that anyone with the package
// can read). Each copy is made under a working name and renamed into place, the database last, so
// an interrupted first start leaves no half database and the next start begins again; both copies
// are readable by their owner only. Then the database file itself is locked (through any link).
// Nothing outside `where.folder` is written: the template is only read. A portable folder is only
// locked. `reason`, when given, gets the plain reason of an unusable folder (empty when there
// is simply no database to be found).
ClaimOutcome claim_data_folder(const DataLocation& where, std::unique_ptr<SingleInstance>& lock,
                               QString* reason = nullptr);

// The start-up's message for a folder that is not ready.
QString claim_message(ClaimOutcome outcome, const QString& reason);

}  // namespace app
