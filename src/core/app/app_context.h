#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>

#include "core/app/data_location.h"
#include "core/common/random_source.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"

namespace app {

// What the whole run shares: where the program's files are, the open database with its settings
// row, the one clock and the chance behind the random order. What a window shows or a pass holds
// lives with the window or the pass.
struct AppContext {
    explicit AppContext(QString program_folder) : program_folder(std::move(program_folder)) {}

    static constexpr int data_version = 2010;
    static QString data_file_name();
    QString data_file_path() const;
    QString ini_path() const;

    // The folder of the database, its settings, its lock and the maintenance's working copies:
    // the program's own folder in the portable layout, else the user's data folder.
    QString program_folder;
    // Where a first start fills the user's data folder from; empty in the portable layout.
    QString template_folder;
    DataLocation location() const { return {program_folder, template_folder}; }
    std::unique_ptr<data::Connection> db_connection;
    std::unique_ptr<data::Recordset> settings_rs;

    // Questions were edited or read in: the exit renumbers the subjects and compacts the file.
    bool maintenance_due = false;
    // SQLite reported the file damaged during this run: nothing more is written to it.
    bool database_damaged = false;

    // The clock every part reads (the study record's date and time, the pass and paper clocks),
    // and the chance behind the random order; tests put in their own.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QTime time_of_day() const { return now().time(); }
    std::unique_ptr<practice::RandomSource> random = practice::make_system_random();

    // The settings row, positioned on its only record before every read or write.
    data::Recordset& settings();
    // Closes the settings row, then the connection. Recordsets of others on the connection must
    // be closed first.
    void close_database();
};

}  // namespace app
