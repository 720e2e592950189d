#include "core/data/schema_upgrade.h"

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/paper_tables.h"

namespace data {

bool has_table(Connection& connection, const QString& table_name) {
    Statement find = connection.prepare("select 1 from sqlite_master where type = 'table' and name = ?");
    find.bind(1, table_name);
    return find.step();
}

bool has_column(Connection& connection, const QString& table_name, const QString& column_name) {
    // The library is built without the pragma table functions; the names come from the fixed lists.
    Statement columns = connection.prepare("pragma table_info(" + quoted(table_name) + ")");
    const int name_column = 1;
    while (columns.step()) {
        if (columns.column(name_column).toString() == column_name) {
            return true;
        }
    }
    return false;
}

namespace {

QString text_literal(const QString& text) {
    QString escaped = text;
    escaped.replace('\'', "''");
    return '\'' + escaped + '\'';
}

void add_study_record(Connection& connection) {
    using namespace field;
    connection.exec("create table " + quoted(table::study_record) + " (" + quoted(question_id) + " INTEGER, " +
                    quoted(subject) + " TEXT, " + quoted(answered_at) + " INTEGER, " + quoted(answered_day) +
                    " INTEGER, " + quoted(outcome) + " INTEGER, " + quoted(seconds_spent) + " INTEGER)");
    // By question for the tallies and the next identity; by day for the series.
    connection.exec("create index " + quoted(table::study_record + "_問題") + " on " +
                    quoted(table::study_record) + " (" + quoted(subject) + ", " + quoted(question_id) + ")");
    connection.exec("create index " + quoted(table::study_record + "_日時") + " on " +
                    quoted(table::study_record) + " (" + quoted(subject) + ", " + quoted(answered_at) + ")");
}

// Every question gets a number of its own that no renumbering, compaction or edit changes. The
// questions already there take their row ids; a question added later (by the editor, the bank
// builder or anything else that inserts a row) takes one more than any identity the subject has
// used, in its table or in the record, so that a deleted question's history never passes to
// another question.
void add_question_identity(Connection& connection, const QString& table_name) {
    const QString t = quoted(table_name);
    const QString id = quoted(field::question_id);
    connection.exec("alter table " + t + " add column " + id + " INTEGER");
    connection.exec("update " + t + " set " + id + " = rowid");
    connection.exec("create unique index " + quoted(table_name + "_問題ID") + " on " + t + " (" + id + ")");
    connection.exec("create trigger " + quoted(table_name + "_問題ID_採番") + " after insert on " + t +
                    " when new." + id + " is null begin update " + t + " set " + id +
                    " = 1 + max(coalesce((select max(" + id + ") from " + t + "), 0), coalesce((select max(" + id +
                    ") from " + quoted(table::study_record) + " where " + quoted(field::subject) + " = " +
                    text_literal(table_name) + "), 0)) where rowid = new.rowid; end");
}

std::vector<SchemaStep> make_steps() {
    std::vector<SchemaStep> steps;
    steps.push_back({table::study_record,
                     [](Connection& c) { return has_table(c, table::study_record); }, add_study_record});
    for (const QString& t : subject_tables_on_form()) {
        steps.push_back({t + "." + field::question_id,
                         [t](Connection& c) { return has_column(c, t, field::question_id); },
                         [t](Connection& c) { add_question_identity(c, t); }});
    }
    // The mock paper's settings per subject and its kept results.
    steps.push_back({"模擬試験", has_paper_tables, create_paper_tables});
    // The review's desired retention; empty until the trainee changes it (the default applies).
    steps.push_back({table::settings + "." + field::desired_retention,
                     [](Connection& c) { return has_column(c, table::settings, field::desired_retention); },
                     [](Connection& c) {
                         c.exec("alter table " + quoted(table::settings) + " add column " +
                                quoted(field::desired_retention) + " REAL");
                     }});
    steps.push_back({table::bookmarks, [](Connection& c) { return has_table(c, table::bookmarks); },
                     [](Connection& c) {
                         c.exec("create table " + quoted(table::bookmarks) + " (" + quoted(field::subject) +
                                " TEXT not null, " + quoted(field::question_id) + " INTEGER not null, " +
                                quoted(field::marked_at) + " INTEGER, primary key (" + quoted(field::subject) + ", " +
                                quoted(field::question_id) + "))");
                     }});
    return steps;
}

}  // namespace

const std::vector<SchemaStep>& schema_steps() {
    static const std::vector<SchemaStep> steps = make_steps();
    return steps;
}

int add_missing_schema(Connection& connection) {
    int made = 0;
    for (const SchemaStep& step : schema_steps()) {
        if (!step.present(connection)) {
            step.add(connection);
            ++made;
        }
    }
    return made;
}

int upgrade_schema(Connection& connection) {
    Transaction transaction(connection);
    const int made = add_missing_schema(connection);
    transaction.commit();
    return made;
}

}  // namespace data
