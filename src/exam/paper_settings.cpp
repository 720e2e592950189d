#include "exam/paper_settings.h"

#include "data/connection.h"
#include "data/data_error.h"
#include "data/schema.h"

namespace exam {

bool PaperSettings::valid() const {
    return question_count >= 1 && question_count <= max_questions && minutes >= 1 && minutes <= max_minutes &&
           pass_mark >= 1 && pass_mark <= 100;
}

PaperSettings default_paper_settings(const QString& subject) {
    if (subject == data::table::navigation) {
        return {25, 120, 70};
    }
    return {20, 40, 70};
}

namespace {
using data::quoted;

QString settings_columns() {
    return quoted(field::subject) + ", " + quoted(field::question_count) + ", " + quoted(field::minutes) + ", " +
           quoted(field::pass_mark);
}

void write_settings(data::Connection& connection, const QString& subject, const PaperSettings& s) {
    connection
        .prepare("insert or replace into " + quoted(table::paper_settings) + " (" + settings_columns() +
                 ") values (?, ?, ?, ?)")
        .bind(1, subject)
        .bind(2, s.question_count)
        .bind(3, s.minutes)
        .bind(4, s.pass_mark)
        .run();
}
}  // namespace

bool has_exam_tables(data::Connection& connection) {
    data::Statement look = connection.prepare("select count(*) from sqlite_master where type = 'table' and name in (?, ?)");
    look.bind(1, table::paper_settings).bind(2, table::paper_results);
    return look.step() && look.column(0).toInt() == 2;
}

void create_exam_tables(data::Connection& connection) {
    connection.exec("create table if not exists " + quoted(table::paper_settings) + " (" + quoted(field::subject) +
                    " TEXT primary key, " + quoted(field::question_count) + " INTEGER, " + quoted(field::minutes) +
                    " INTEGER, " + quoted(field::pass_mark) + " INTEGER)");
    connection.exec("create table if not exists " + quoted(table::paper_results) + " (" + quoted(field::taken_at) +
                    " TEXT, " + quoted(field::subject) + " TEXT, " + quoted(field::score) + " INTEGER, " +
                    quoted(field::passed) + " INTEGER, " + quoted(field::seconds_used) + " INTEGER, " +
                    quoted(field::question_count) + " INTEGER, " + quoted(field::correct_count) + " INTEGER)");
    for (const QString& subject : data::subject_tables_on_form()) {
        data::Statement present = connection.prepare("select count(*) from " + quoted(table::paper_settings) +
                                                     " where " + quoted(field::subject) + " = ?");
        present.bind(1, subject);
        if (present.step() && present.column(0).toInt() == 0) {
            write_settings(connection, subject, default_paper_settings(subject));
        }
    }
}

PaperSettings read_paper_settings(data::Connection& connection, const QString& subject) {
    data::Statement read = connection.prepare("select " + quoted(field::question_count) + ", " +
                                              quoted(field::minutes) + ", " + quoted(field::pass_mark) + " from " +
                                              quoted(table::paper_settings) + " where " + quoted(field::subject) +
                                              " = ?");
    read.bind(1, subject);
    if (!read.step()) {
        return default_paper_settings(subject);
    }
    const PaperSettings stored{int(read.column(0).toLongLong()), int(read.column(1).toLongLong()),
                               int(read.column(2).toLongLong())};
    return stored.valid() ? stored : default_paper_settings(subject);
}

void save_paper_settings(data::Connection& connection, const QString& subject, const PaperSettings& settings) {
    if (!settings.valid() || !data::is_subject_table(subject)) {
        throw data::DataError("paper settings out of range");
    }
    write_settings(connection, subject, settings);
}

}  // namespace exam
