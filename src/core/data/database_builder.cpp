#include "core/data/database_builder.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"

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

void insert_questions(Connection& connection, const BankSubject& subject, const std::function<void(int)>& each) {
    if (!is_subject_table(subject.table_name)) {
        throw DataError("not a subject table: " + subject.table_name.toStdString());
    }
    QStringList names;
    QStringList marks;
    for (const QString& f : QStringList{field::number} + question_content_fields() +
                                QStringList{field::check, field::skip}) {
        names << quoted(f);
        marks << "?";
    }
    Statement insert = connection.prepare("insert into " + quoted(subject.table_name) + " (" +
                                          names.join(", ") + ") values (" + marks.join(", ") + ")");
    for (const BankQuestion& q : subject.questions) {
        insert.reset();
        insert.bind(1, q.number);
        const int marks_at = bind_question_content(insert, 2, q);
        insert.bind(marks_at, false).bind(marks_at + 1, false);
        insert.run();
        if (each) {
            each(q.number);
        }
    }
}


void build_question_database(const QString& target, const QString& password,
                             const std::vector<BankSubject>& subjects,
                             const std::map<QString, QVariant>& settings) {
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
        QFile::remove(building);
        QFile::remove(building + "-journal");
        throw;
    }
}

}  // namespace data
