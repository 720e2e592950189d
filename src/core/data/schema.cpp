/*
 * Holds the fixed lists of table and field names that all SQL text draws its identifiers from, and
 * the checks built on them. The lists come back as fresh copies on each call, except the form's
 * subject order, which is one static array. quoted turns a listed name into an SQL identifier.
 * missing_schema compares a file's real columns with the two first-layout lists, and create_tables
 * writes those same lists as new tables, with column types chosen by column_kind.
 */
#include "core/data/schema.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/statement.h"

namespace data {

// Built once, on the first call, and shared after that; 航空工学 comes first because that is the
// form's top-to-bottom order.
const std::array<QString, 5>& subject_tables_on_form() {
    static const std::array<QString, 5> tables{table::engineering, table::meteorology, table::navigation,
                                               table::communications, table::law};
    return tables;
}

bool is_subject_table(const QString& name) {
    const auto& tables = subject_tables_on_form();
    return std::find(tables.begin(), tables.end(), name) != tables.end();
}

bool is_known_table(const QString& name) { return name == table::settings || is_subject_table(name); }

QStringList settings_fields() {
    using namespace field;
    return {data_version,     font_size,      question_colour, answer_colour, screen_colour,
            blank_colour,     blank_bold,     underline_colour, underline_bold, button_on,
            button_off,       error_character, launch_count,   question_order};
}

QStringList subject_fields() {
    using namespace field;
    return {number,    example_number, question, choice(1), choice(2), choice(3), choice(4),
            choice(5), correct,        figure,   fixed_pitch, check,   skip};
}

QStringList study_record_fields() {
    using namespace field;
    return {question_id, subject, answered_at, answered_day, outcome, seconds_spent};
}

QStringList paper_settings_fields() {
    using namespace field;
    return {subject, question_count, minutes, pass_mark};
}

QStringList paper_results_fields() {
    using namespace field;
    return {taken_at, subject, score, passed, seconds_used, question_count, correct_count};
}

QStringList bookmarks_fields() {
    using namespace field;
    return {subject, question_id, marked_at};
}

QStringList explanation_fields() { return {field::explanation, field::source}; }
QStringList record_summary_fields() {
    using namespace field;
    return {subject, summary_changes, summary_seen_changes, summary_last_row, summary_content};
}

QStringList large_subject_fields() {
    using namespace field;
    return QStringList{question, choice(1), choice(2), choice(3), choice(4), choice(5), figure} +
           explanation_fields();
}

bool is_large_field(const QString& table_name, const QString& field_name) {
    return is_subject_table(table_name) && large_subject_fields().contains(field_name);
}

bool is_field_of(const QString& table_name, const QString& field_name) {
    if (table_name == table::settings) {
        // 解説表示 is accepted here but is not in settings_fields, so missing_schema never asks an
        // older file for it.
        return settings_fields().contains(field_name) || field_name == field::show_explanation;
    }
    return is_subject_table(table_name) && subject_fields().contains(field_name);
}

// Doubling each embedded quote keeps the name one identifier: a"b becomes "a""b", and 設定 becomes
// "設定".
QString quoted(const QString& identifier) {
    QString escaped = identifier;
    escaped.replace('"', "\"\"");
    return '"' + escaped + '"';
}

QStringList missing_schema(Connection& connection, const QString& table_name) {
    if (!is_known_table(table_name)) {
        throw DataError("not a table of this program: " + table_name.toStdString());
    }
    // The table name comes from the fixed list; table_info gives one row per column.
    Statement columns = connection.prepare("pragma table_info(" + quoted(table_name) + ")");
    QStringList present;
    while (columns.step()) {
        // Column 1 of each table_info row is the column's name.
        present << columns.column(1).toString();
    }
    // A table that does not exist gives no rows, so the whole table is reported rather than every
    // one of its fields.
    if (present.isEmpty()) {
        return {table_name};
    }
    QStringList missing;
    // The settings table is held to settings_fields and every subject table to subject_fields.
    for (const QString& f : table_name == table::settings ? settings_fields() : subject_fields()) {
        if (!present.contains(f)) {
            missing << f;
        }
    }
    return missing;
}

namespace {

QString column_kind(const QString& name) {
    using namespace field;
    // Only these two first-layout fields are NUMERIC. The settings colours, flags and counts all
    // fall through to INTEGER.
    if (name == example_number || name == font_size) {
        return "NUMERIC";
    }
    // The figure is tested before the large-field list, which also contains it, so it becomes BLOB
    // and not TEXT.
    if (name == figure) {
        return "BLOB";
    }
    if (large_subject_fields().contains(name)) {
        return "TEXT";
    }
    return "INTEGER";
}

QString create_statement(const QString& table_name, const QStringList& fields) {
    QStringList columns;
    for (const QString& f : fields) {
        columns << quoted(f) + ' ' + column_kind(f);
    }
    return "create table " + quoted(table_name) + " (" + columns.join(", ") + ")";
}

}  // namespace

// These are plain create statements, so SQLite rejects them in a database that already has any of
// the six tables.
void create_tables(Connection& connection) {
    connection.exec(create_statement(table::settings, settings_fields()));
    for (const QString& t : subject_tables_on_form()) {
        connection.exec(create_statement(t, subject_fields()));
    }
}

}  // namespace data
