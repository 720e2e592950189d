/*
 * Makes the SQLite tables for mock paper settings and results, and gives each subject on the form
 * a settings row with defaults from paper_defaults; has_paper_tables tells whether both tables
 * already exist.
 */
#include "core/data/paper_tables.h"

#include "core/data/connection.h"
#include "core/data/schema.h"

namespace data {

PaperDefaults paper_defaults(const QString& subject) {
    if (subject == table::navigation) {
        // Navigation gets 25 questions, 120 minutes and 70 to pass; every other name falls back to
        // the struct's 20, 40 and 70.
        return {25, 120, 70};
    }
    return {};
}

bool has_paper_tables(Connection& connection) {
    Statement look = connection.prepare("select count(*) from sqlite_master where type = 'table' and name in (?, ?)");
    look.bind(1, table::paper_settings).bind(2, table::paper_results);
    // Both names must match, so a file holding only one of the two tables counts as lacking them.
    return look.step() && look.column(0).toInt() == 2;
}

void create_paper_tables(Connection& connection) {
    using namespace field;
    connection.exec("create table if not exists " + quoted(table::paper_settings) + " (" + quoted(subject) +
                    " TEXT primary key, " + quoted(question_count) + " INTEGER, " + quoted(minutes) + " INTEGER, " +
                    quoted(pass_mark) + " INTEGER)");
    connection.exec("create table if not exists " + quoted(table::paper_results) + " (" + quoted(taken_at) +
                    " TEXT, " + quoted(subject) + " TEXT, " + quoted(score) + " INTEGER, " + quoted(passed) +
                    " INTEGER, " + quoted(seconds_used) + " INTEGER, " + quoted(question_count) + " INTEGER, " +
                    quoted(correct_count) + " INTEGER)");
    for (const QString& name : subject_tables_on_form()) {
        // A subject that already has its row keeps it.
        const PaperDefaults d = paper_defaults(name);
        // Subject is the primary key, so running this again on a filled table adds only the
        // subjects missing from it.
        connection
            .prepare("insert or ignore into " + quoted(table::paper_settings) + " (" + quoted(subject) + ", " +
                     quoted(question_count) + ", " + quoted(minutes) + ", " + quoted(pass_mark) +
                     ") values (?, ?, ?, ?)")
            .bind(1, name)
            .bind(2, d.question_count)
            .bind(3, d.minutes)
            .bind(4, d.pass_mark)
            .run();
    }
}

}  // namespace data
