#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace data {

// Every failure of the database layer: opening, a statement, a missing field, a move past the end.
// Failures reported by SQLite keep its result code, so that a damaged file, a full disk or a
// read-only file can be told apart from a fault of the program.
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& what, int sqlite_code = 0)
        : std::runtime_error(what), sqlite_code_(sqlite_code) {}

    // SQLite's extended result code; 0 when the failure did not come from SQLite.
    int sqlite_code() const { return sqlite_code_; }
    // SQLite found the file damaged or not a database at all: nothing may be written to it.
    bool damaged() const;

private:
    int sqlite_code_;
};

// What went wrong, in plain Japanese for the user, for a failure that is no fault of the program
// (a damaged file, a full disk, a read-only file or folder, an I/O error); empty otherwise.
QString plain_reason(const DataError& error);

}  // namespace data
