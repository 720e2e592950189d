/*
 * Writes question databases: subject rows go through one prepared insert, whose parameter order
 * comes from question_content_fields and bind_question_content, and question_content reads the
 * same fields back at the same offsets. The list, the binder and the reader must therefore keep
 * one order. build_question_database checks the table names, writes settings and questions in one
 * transaction under a temporary name, and renames the file over the target.
 */
#include "core/data/database_builder.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "core/data/value_order.h"

namespace data {

std::map<QString, QVariant> default_settings() {
    using namespace field;
    // Colours are 0x00BBGGRR.
    return {
        {data_version, 2010},
        {font_size, 12},
        {question_colour, 0x000000},     // black
        {answer_colour, 0x800000},       // navy
        {screen_colour, 0xFAF0E6},       // pale sky (230, 240, 250)
        {blank_colour, 0x0000CC},        // red (204, 0, 0)
        {blank_bold, 1},
        {underline_colour, 0xC04000},    // blue (0, 64, 192)
        {underline_bold, 1},
        {button_on, 0xA0ECFF},           // warm yellow (255, 236, 160)
        {button_off, 0xF0E2D6},          // light blue-grey (214, 226, 240)
        {error_character, 1},
        {launch_count, 0},
        {question_order, 1},
    };
}

namespace {

// Both loops walk the same std::map in its key order, so the n-th column gets the n-th bound
// value; each name is checked as a settings field before it is spliced into the SQL.
void insert_settings(Connection& connection, const std::map<QString, QVariant>& settings) {
    QStringList names;
    QStringList marks;
    for (const auto& [name, value] : settings) {
        if (!is_field_of(table::settings, name)) {
            throw DataError("not a settings field: " + name.toStdString());
        }
        names << quoted(name);
        marks << "?";
    }
    Statement insert = connection.prepare("insert into " + quoted(table::settings) + " (" + names.join(", ") +
                                          ") values (" + marks.join(", ") + ")");
    int i = 1;
    for (const auto& [name, value] : settings) {
        insert.bind(i++, value);
    }
    insert.run();
}

}  // namespace

QStringList question_content_fields() {
    return {field::example_number, field::question,  field::choice(1), field::choice(2),   field::choice(3),
            field::choice(4),      field::choice(5), field::correct,   field::figure,      field::fixed_pitch,
            field::explanation,    field::source};
}

// With first = 2: 例題番号 at 2, 問題 at 3, choices at 4 to 8, 正解 at 9, 図 at 10, 等幅フォント at 11,
// explanation 12, source 13; 14 is returned.
int bind_question_content(Statement& statement, int first, const BankQuestion& q) {
    statement.bind(first, q.example_number).bind(first + 1, q.text);
    for (int k = 0; k < 5; ++k) {
        statement.bind(first + 2 + k, q.choices[k]);
    }
    statement.bind(first + 7, q.correct).bind(first + 8, q.figure).bind(first + 9, q.fixed_pitch);
    // No explanation is stored as NULL, as in a file the upgrade gave the columns.
    auto text_or_null = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    statement.bind(first + 10, text_or_null(q.explanation)).bind(first + 11, text_or_null(q.source));
    return first + 12;
}

// Reads at the offsets bind_question_content binds, so a change to one needs the same change to
// the other and to question_content_fields.
BankQuestion question_content(const Statement& statement, int first) {
    BankQuestion q;
    q.example_number = stored_text(statement.column(first));
    q.text = stored_text(statement.column(first + 1));
    for (int k = 0; k < 5; ++k) {
        q.choices[k] = stored_text(statement.column(first + 2 + k));
    }
    q.correct = statement.column(first + 7).toInt();
    q.figure = statement.column(first + 8).toByteArray();
    q.fixed_pitch = stored_flag(statement.column(first + 9));
    q.explanation = stored_text(statement.column(first + 10));
    q.source = stored_text(statement.column(first + 11));
    return q;
}

namespace {

// Columns run 番号, the twelve content fields, the two marks, then 問題ID when asked for, matching the
// parameter numbers insert() binds.
Statement insert_statement(Connection& connection, const QString& table_name, bool with_identity) {
    if (!is_subject_table(table_name)) {
        throw DataError("not a subject table: " + table_name.toStdString());
    }
    QStringList names;
    QStringList marks;
    for (const QString& f : QStringList{field::number} + question_content_fields() +
                                QStringList{field::check, field::skip}) {
        names << quoted(f);
        marks << "?";
    }
    if (with_identity) {
        names << quoted(field::question_id);
        marks << "?";
    }
    return connection.prepare(QString(with_identity ? "insert or rollback" : "insert") + " into " +
                              quoted(table_name) + " (" + names.join(", ") + ") values (" + marks.join(", ") + ")");
}

}  // namespace

QuestionInserter::QuestionInserter(Connection& connection, const QString& table_name, bool with_identity)
    : insert_(insert_statement(connection, table_name, with_identity)), with_identity_(with_identity) {}

// Resetting first lets one prepared statement serve every row. 番号 is parameter 1 and content 2 to
// 13, so marks_at is 14: both marks start clear at 14 and 15, and the identity goes to 16.
void QuestionInserter::insert(const BankQuestion& q, qint64 number, qint64 identity) {
    insert_.reset();
    insert_.bind(1, number);
    const int marks_at = bind_question_content(insert_, 2, q);
    insert_.bind(marks_at, false).bind(marks_at + 1, false);
    if (with_identity_) {
        insert_.bind(marks_at + 2, identity);
    }
    insert_.run();
}

void insert_questions(Connection& connection, const BankSubject& subject, const std::function<void(int)>& each) {
    // Each question keeps its own 番号 and no 問題ID is bound, since with_identity is false.
    QuestionInserter inserter(connection, subject.table_name, false);
    for (const BankQuestion& q : subject.questions) {
        inserter.insert(q, q.number);
        if (each) {
            each(q.number);
        }
    }
}

void build_question_database(const QString& target, const QString& password,
                             const std::vector<BankSubject>& subjects,
                             const std::map<QString, QVariant>& settings) {
    // Every name is checked before any file is touched, so a bad name leaves the folder as it was.
    for (const BankSubject& s : subjects) {
        if (!is_subject_table(s.table_name)) {
            throw DataError("not a subject table: " + s.table_name.toStdString());
        }
    }
    const QString building = target + ".building";
    QFile::remove(building);
    try {
        {
            auto connection = Connection::open(building, password, Connection::Mode::create);
            Transaction transaction(*connection);
            create_tables(*connection);
            // A new file has every later addition from the start, the question identities too.
            add_missing_schema(*connection);
            insert_settings(*connection, settings);
            for (const BankSubject& s : subjects) {
                insert_questions(*connection, s);
            }
            transaction.commit();
        }
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0) {
            throw DataError("cannot move the new database to " + target.toStdString());
        }
    } catch (...) {
        // Any failure, the rename's included, removes the temporary file and its journal and
        // passes the error on unchanged.
        QFile::remove(building);
        QFile::remove(building + "-journal");
        throw;
    }
}

}  // namespace data
