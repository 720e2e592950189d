#include "core/data/schema_upgrade.h"

#include <map>
#include <set>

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

// The numbering trigger of a subject table, as written after "create trigger" (and as the file
// keeps it after "CREATE TRIGGER ").
QString identity_trigger(const QString& table_name) {
    const QString t = quoted(table_name);
    const QString id = quoted(field::question_id);
    return quoted(table_name + "_問題ID_採番") + " after insert on " + t + " when new." + id +
           " is null begin update " + t + " set " + id + " = 1 + max(coalesce((select max(" + id + ") from " + t +
           "), 0), coalesce((select max(" + id + ") from " + quoted(table::study_record) + " where " +
           quoted(field::subject) + " = " + text_literal(table_name) + "), 0)) where rowid = new.rowid; end";
}

// The record's triggers that tell the kept replays of 学習集計 that they no longer hold: any change
// of a recorded answer, the deletion of an answer (a skip counts for nothing), and a row added
// among those already read. Each as written after "create trigger".
std::map<QString, QString> record_summary_triggers() {
    using namespace field;
    const QString record = quoted(table::study_record);
    const QString bump = "update " + quoted(table::record_summary) + " set " + quoted(summary_changes) + " = " +
                         quoted(summary_changes) + " + 1 where " + quoted(subject);
    std::map<QString, QString> triggers{
        {table::study_record + "_集計_変更",
         quoted(table::study_record + "_集計_変更") + " after update on " + record + " begin " + bump + " in (old." +
             quoted(subject) + ", new." + quoted(subject) + "); end"},
        {table::study_record + "_集計_削除",
         quoted(table::study_record + "_集計_削除") + " after delete on " + record + " when old." + quoted(outcome) +
             " is not 2 begin " + bump + " = old." + quoted(subject) + "; end"},
        {table::study_record + "_集計_追加",
         quoted(table::study_record + "_集計_追加") + " after insert on " + record + " begin " + bump + " = new." +
             quoted(subject) + " and new.rowid <= " + quoted(summary_last_row) + "; end"},
    };
    // A subject's questions: a deletion, or a change of what the forecasts read of a question.
    for (const QString& t : subject_tables_on_form()) {
        const QString bump_subject = bump + " = " + text_literal(t) + "; end";
        triggers[t + "_集計_削除"] = quoted(t + "_集計_削除") + " after delete on " + quoted(t) + " begin " + bump_subject;
        triggers[t + "_集計_変更"] = quoted(t + "_集計_変更") + " after update of " + quoted(question_id) + ", " +
                                     quoted(correct) + ", " + quoted(choice(5)) + " on " + quoted(t) + " begin " +
                                     bump_subject;
    }
    return triggers;
}

void add_record_summary(Connection& connection) {
    using namespace field;
    // Triggers made again (after another program dropped them) missed what changed meanwhile: the
    // kept replays are made anew.
    if (has_table(connection, table::record_summary)) {
        connection.exec("delete from " + quoted(table::record_summary));
    }
    connection.exec("create table if not exists " + quoted(table::record_summary) + " (" + quoted(subject) +
                    " TEXT primary key, " + quoted(summary_changes) + " INTEGER not null default 0, " +
                    quoted(summary_seen_changes) + " INTEGER not null default 0, " + quoted(summary_last_row) +
                    " INTEGER not null default 0, " + quoted(summary_content) + " BLOB)");
    for (const auto& [name, text] : record_summary_triggers()) {
        connection.exec("create trigger if not exists " + text);
    }
}

// The table and its triggers: a record made again without them (dropped with an older one) gets
// them back.
bool has_record_summary(Connection& connection) {
    if (!has_table(connection, table::record_summary)) {
        return false;
    }
    for (const auto& [name, text] : record_summary_triggers()) {
        Statement find = connection.prepare("select 1 from sqlite_master where type = 'trigger' and name = ?");
        find.bind(1, name);
        if (!find.step()) {
            return false;
        }
    }
    return true;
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
    connection.exec("create trigger " + identity_trigger(table_name));
}

// The columns a table has in the file, in order; empty when there is no such table.
QStringList columns_of(Connection& connection, const QString& table_name) {
    Statement columns = connection.prepare("pragma table_info(" + quoted(table_name) + ")");
    QStringList names;
    while (columns.step()) {
        names << columns.column(1).toString();
    }
    return names;
}

QStringList fields_missing(const QString& table_name, const QStringList& present, const QStringList& wanted) {
    QStringList faults;
    for (const QString& f : wanted) {
        if (!present.contains(f)) {
            faults << "表「" + table_name + "」に欄「" + f + "」がありません";
        }
    }
    return faults;
}

// The explanation columns: 解説 and 根拠 on every subject table, 解説表示 on the settings row.
std::vector<std::pair<QString, QString>> explanation_columns() {
    std::vector<std::pair<QString, QString>> columns;
    for (const QString& t : subject_tables_on_form()) {
        for (const QString& f : explanation_fields()) {
            columns.emplace_back(t, f);
        }
    }
    columns.emplace_back(table::settings, field::show_explanation);
    return columns;
}

bool explanation_columns_present(Connection& connection) {
    for (const auto& [t, f] : explanation_columns()) {
        if (!has_column(connection, t, f)) {
            return false;
        }
    }
    return true;
}

void add_explanation_columns(Connection& connection) {
    for (const auto& [t, f] : explanation_columns()) {
        if (!has_column(connection, t, f)) {
            connection.exec("alter table " + quoted(t) + " add column " + quoted(f) +
                            (f == field::show_explanation ? " INTEGER" : " TEXT"));
        }
    }
}

QString list_index_name(const QString& table_name) { return table_name + "_一覧"; }

bool has_index(Connection& connection, const QString& name) {
    Statement find = connection.prepare("select 1 from sqlite_master where type = 'index' and name = ?");
    find.bind(1, name);
    return find.step();
}

void add_list_index(Connection& connection, const QString& table_name) {
    using namespace field;
    QStringList columns;
    for (const QString& f : {number, example_number, correct, fixed_pitch, check, skip, question_id, choice(5)}) {
        columns << quoted(f);
    }
    connection.exec("create index " + quoted(list_index_name(table_name)) + " on " + quoted(table_name) + " (" +
                    columns.join(", ") + ")");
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
    // Every question's explanation and its source, and the setting that shows them in a pass. All
    // in one step, each column made only where it is missing.
    steps.push_back({field::explanation, explanation_columns_present, add_explanation_columns});
    steps.push_back({table::study_record + "." + field::picked_choice,
                     [](Connection& c) { return has_column(c, table::study_record, field::picked_choice); },
                     [](Connection& c) {
                         c.exec("alter table " + quoted(table::study_record) + " add column " +
                                quoted(field::picked_choice) + " INTEGER");
                     }});
    // Added after the record, whose triggers it needs.
    steps.push_back({table::record_summary, has_record_summary, add_record_summary});
    // Every subject's short columns, and the fifth choice whose presence a paper's deal asks, in one
    // index in the order of the number: a read of only these scans the index instead of every page
    // of question texts.
    for (const QString& t : subject_tables_on_form()) {
        steps.push_back({list_index_name(t), [t](Connection& c) { return has_index(c, list_index_name(t)); },
                         [t](Connection& c) { add_list_index(c, t); }});
    }
    return steps;
}

}  // namespace

const std::vector<SchemaStep>& schema_steps() {
    static const std::vector<SchemaStep> steps = make_steps();
    return steps;
}

QStringList layout_faults(Connection& connection) {
    QStringList faults;
    // Tables a start-up upgrade makes whole: absent is fine, half made is not.
    const std::pair<QString, QStringList> added[] = {{table::study_record, study_record_fields()},
                                                     {table::paper_settings, paper_settings_fields()},
                                                     {table::paper_results, paper_results_fields()},
                                                     {table::bookmarks, bookmarks_fields()},
                                                     {table::record_summary, record_summary_fields()}};
    for (const auto& [name, fields] : added) {
        const QStringList present = columns_of(connection, name);
        if (!present.isEmpty()) {
            faults << fields_missing(name, present, fields);
        }
    }
    std::map<QString, QString> own_triggers;  // name -> its text in the file
    for (const QString& t : subject_tables_on_form()) {
        if (has_column(connection, t, field::question_id)) {
            own_triggers[t + "_問題ID_採番"] = "CREATE TRIGGER " + identity_trigger(t);
        }
    }
    if (has_table(connection, table::record_summary)) {
        for (const auto& [name, text] : record_summary_triggers()) {
            own_triggers[name] = "CREATE TRIGGER " + text;
        }
    }
    std::set<QString> seen;
    Statement objects = connection.prepare(
        "select type, name, tbl_name, coalesce(sql, '') from sqlite_master where type in ('trigger', 'view')");
    while (objects.step()) {
        const QString type = objects.column(0).toString();
        const QString name = objects.column(1).toString();
        const auto own = own_triggers.find(name);
        if (type == "trigger" && own != own_triggers.end() && objects.column(3).toString() == own->second) {
            seen.insert(name);
            continue;
        }
        faults << (type == "view" ? "このプログラムのものではないビュー「" + name + "」があります"
                                  : "表「" + objects.column(2).toString() + "」に、このプログラムのものではないトリガー「" +
                                        name + "」があります");
    }
    for (const auto& [name, text] : own_triggers) {
        // A missing trigger of the record's summary is made again by the upgrade.
        if (!seen.count(name) && name.endsWith("_採番")) {
            faults << "問題ID を付けるトリガー「" + name + "」がありません";
        }
    }
    return faults;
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
