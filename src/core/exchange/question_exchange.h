#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/data/question_bank.h"
#include "core/exchange/import_numbering.h"

namespace data {
class Connection;
}  // namespace data

namespace exchange {

// The two ways a question bank travels: the bank folder of bank/README.md (one text file per
// subject plus figures/) and CSV (one spreadsheet file per subject, figures beside it).
enum class Format { bank, csv };

// Per subject: the imported questions are added to the present ones, or take their place.
enum class ImportMode { append, replace };

// Thrown by a progress callback to stop the work; nothing has been written then.
struct Cancelled {};

// Called now and then with the work done and the work in all; may throw Cancelled.
using Progress = std::function<void(qint64 done, qint64 total)>;

// The file name (without extension) of a subject's file in a bank folder, as in bank/.
QString bank_file_stem(const QString& table_name);

// CSV when the folder holds any *.csv file, else the bank folder format.
Format format_of_folder(const QString& folder);

// Reads and checks every subject file of a folder, figures included, before anything is
// written anywhere. Each subject may appear at most once; subjects without a file are left out.
// Throws data::BankError (file, line, reason) for the first fault found. Holds every question: for
// small folders (tests, tools); an import reads a folder through check_folder instead.
std::vector<data::BankSubject> read_folder(const QString& folder, Format format, const Progress& progress = {});

// The 例題番号 of many questions, each kept in little room (a number as its 8 bytes), to find those
// that several questions use.
class ExampleNumbers {
public:
    void add(const QString& example_number);
    void add(const ExampleNumbers& more);
    // Every 例題番号 added more than once, as the database compares them ("101" and "101.0" are one),
    // in the order of their texts.
    QStringList repeated() const;

private:
    std::vector<quint64> numbers_;  // a double's bits
    std::vector<QString> texts_;
};

// The questions an import writes, subject by subject. Each subject file is read and checked once
// before anything is written, keeping of each question only its identity and 例題番号; the writing
// reads the file again, one question at a time, so that no size of file is ever held whole.
class ImportSource {
public:
    struct Subject {
        QString table_name;
        QString source_file;
        std::vector<qint64> identities;  // 問題ID of each question in file order, 0 where none is given
        ExampleNumbers example_numbers;
        OrderValues example_order;       // 例題番号 of each question in file order, as stored
    };
    using Each = std::function<void(const data::BankQuestion&)>;

    // Every subject file of a folder, read and checked as read_folder does (same refusals, same
    // messages), figures included.
    static ImportSource check_folder(const QString& folder, Format format, const Progress& progress = {});
    // Subjects already in memory; they must outlive the source.
    static ImportSource of(const std::vector<data::BankSubject>& subjects);

    const std::vector<Subject>& subjects() const { return subjects_; }
    // Hands on subject `i`'s questions again, in order, figures included. Throws data::BankError
    // when a file no longer reads as it did when checked.
    void replay(size_t i, const Each& each) const;

private:
    std::vector<Subject> subjects_;
    std::function<void(size_t, const Each&)> replay_;
};

// The five subjects as they stand in the database, every field, in the order of 例題番号 that
// renumbering gives them and numbered 1..N in it; each figure named after its subject, its number
// and its picture type. Holds every question: for small databases (tests); the export streams.
std::vector<data::BankSubject> read_database(data::Connection& connection, const Progress& progress = {});

// Writes subjects into `folder`, which must be missing or empty. The folder appears complete or
// not at all: it is written under a temporary name beside it and renamed at the end. Throws
// data::BankError when the folder is not empty or cannot be written.
void write_folder(const std::vector<data::BankSubject>& subjects, const QString& folder, Format format,
                  const Progress& progress = {});

// The five subjects of the database written into `folder` as write_folder writes read_database's
// subjects, one question at a time. Returns each subject's table name and its count of questions.
struct ExportedSubject {
    QString table_name;
    int questions = 0;
};
std::vector<ExportedSubject> export_database(data::Connection& connection, const QString& folder, Format format,
                                             const Progress& progress = {});

// What an import does to one subject. A question of the files whose 問題ID the subject holds
// takes that question's place (its study record and marks stay); the others are added, with new
// identities. In replace mode the subject's questions that the files do not hold are removed, and
// with them what the study record says about them.
struct SubjectCount {
    QString table_name;
    int imported = 0;             // questions read from the files
    int updated = 0;              // of those, questions changed in place
    int added = 0;                // of those, new questions
    int removed = 0;              // questions of the subject that go
    qint64 record_rows_lost = 0;  // study record rows of the removed questions
    QStringList shared_example_numbers;  // 例題番号 that several questions will have afterwards
    int total = 0;                // questions of the subject afterwards
};

// What import_subjects would do, read from the database without writing to it.
std::vector<SubjectCount> plan_import(data::Connection& connection, const ImportSource& source, ImportMode mode);
std::vector<SubjectCount> plan_import(data::Connection& connection,
                                      const std::vector<data::BankSubject>& subjects, ImportMode mode);

qint64 record_rows_lost(const std::vector<SubjectCount>& counts);

// One subject's plan in a line for the user: "  航空法規  23 問: 更新 21 問、追加 2 問、削除 0 問".
QString plan_line(const SubjectCount& count);

// Writes checked subjects into the database in one transaction, as plan_import tells; then 番号
// runs 1..N in the order of 例題番号. The settings row is not touched. A failure or Cancelled rolls
// everything back.
std::vector<SubjectCount> import_subjects(data::Connection& connection, const ImportSource& source,
                                          ImportMode mode, const Progress& progress = {});
std::vector<SubjectCount> import_subjects(data::Connection& connection,
                                          const std::vector<data::BankSubject>& subjects, ImportMode mode,
                                          const Progress& progress = {});

}  // namespace exchange
