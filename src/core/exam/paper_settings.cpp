/*
 * Validates, defaults, reads and stores each subject's paper settings in the paper_settings table.
 * read_paper_settings falls back to default_paper_settings both when a subject has no row and when
 * its stored row fails valid(). Callers therefore always get settings within range.
 * save_paper_settings refuses invalid settings or an unknown subject before anything is written.
 */
#include "core/exam/paper_settings.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/paper_tables.h"
#include "core/data/schema.h"

namespace exam {

// All bounds are inclusive: 1..200 questions, 1..600 minutes and a pass mark of 1..100. The field
// defaults 20, 40 and 70 lie inside these ranges.
bool PaperSettings::valid() const {
    return question_count >= 1 && question_count <= max_questions && minutes >= 1 && minutes <= max_minutes &&
           pass_mark >= 1 && pass_mark <= 100;
}

PaperSettings default_paper_settings(const QString& subject) {
    const data::PaperDefaults d = data::paper_defaults(subject);
    return {d.question_count, d.minutes, d.pass_mark};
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
    // A stored row changed to, say, 0 questions reads as the defaults rather than as settings the
    // dialog could not show.
    return stored.valid() ? stored : default_paper_settings(subject);
}

void save_paper_settings(data::Connection& connection, const QString& subject, const PaperSettings& settings) {
    // Checks the subject as well as the ranges, so no settings row is written for a subject
    // without a table.
    if (!settings.valid() || !data::is_subject_table(subject)) {
        throw data::DataError("paper settings out of range");
    }
    write_settings(connection, subject, settings);
}

}  // namespace exam
