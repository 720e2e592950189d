#pragma once

#include <QString>

namespace data {

// Whether a password is the key of an encrypted database file, told from the file's bytes alone.
// SQLite reads the first page before anything else, so a damaged first page and a file keyed with
// another password fail alike there; the pages after it carry their own authentication code,
// which only the right key reproduces.
enum class KeyFit {
    fits,     // a later page is authentic under this password: the first page is what is wrong
    fails,    // no later page is: another password, a damaged salt or not a database of ours
    unknown,  // the file is too short to have a page after the first
};

// Checks the second page for each page size the program writes (4096, then the library's 1024).
KeyFit key_fits_later_page(const QString& path, const QString& password);

}  // namespace data
