#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>

#include "core/app/data_location.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/common/random_source.h"

namespace app {

// The values that outlive a single window, and the three open database objects.
struct AppState {
    explicit AppState(QString program_folder) : program_folder(std::move(program_folder)) {}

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
    std::unique_ptr<data::Recordset> question_rs;

    QString current_subject;
    bool order_by_number = true;
    bool chooser_from_menu = false;
    bool redo_wrong = false;
    bool maintenance_due = false;
    // SQLite reported the file damaged during this run: nothing more is written to it.
    bool database_damaged = false;
    int hovered_button = 10;
    QString button_on_colour;
    QString button_off_colour;
    int print_mode = 1;

    // What tests control: the time of day the clock reads and the chance behind the random order.
    std::function<QTime()> time_of_day = [] { return QTime::currentTime(); };
    std::unique_ptr<practice::RandomSource> random = practice::make_system_random();
    // The date and time the study record is written with.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // The settings row, positioned on its only record before every read or write.
    data::Recordset& settings();
    void close_question_rs() { question_rs.reset(); }
    // Closes the recordsets, then the connection.
    void close_database();
};

}  // namespace app
