/*
 * Builds fixtures for each test. Sample banks have predictable texts and correct answers. A
 * temporary program folder holds soranote.ini with the test password and a question database built
 * from a bank, with settings adjusted per test. A separate writer produces a database in an older
 * table layout. fingerprint hashes the names and contents of the folder's files so tests can
 * compare the folder before and after a run.
 */
#include "support/program_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/schema.h"

namespace testing_support {

data::BankQuestion sample_question(int number, int correct) {
    data::BankQuestion q;
    q.number = number;
    // Question 3, for example, gets example number "103" as text.
    q.example_number = QString::number(100 + number);
    q.text = "問題 " + QString::number(number);
    for (int k = 1; k <= 5; ++k) {
        q.choices[k - 1] = "選択肢 " + QString::number(number) + "-" + QString::number(k);
    }
    q.correct = correct;
    return q;
}

std::vector<data::BankSubject> sample_bank(int count) {
    std::vector<data::BankSubject> bank;
    for (const QString& t : data::subject_tables_on_form()) {
        data::BankSubject s;
        s.table_name = t;
        for (int n = 1; n <= count; ++n) {
            // 1 + n % 5 gives 2, 3, 4, 5, 1 for n = 1..5, so every choice position is correct
            // somewhere once count reaches 5.
            s.questions.push_back(sample_question(n, 1 + n % 5));
        }
        bank.push_back(s);
    }
    return bank;
}

ProgramFolder::ProgramFolder(const std::vector<data::BankSubject>& bank,
                             const std::map<QString, QVariant>& settings_changes) {
    // qFatal stops the test run if the ini cannot be written.
    QFile ini(file("soranote.ini"));
    if (!ini.open(QIODevice::WriteOnly)) {
        qFatal("cannot write soranote.ini");
    }
    ini.write("[database]\npassword=" + test_password.toUtf8() + "\n");
    ini.close();
    auto settings = data::default_settings();
    // Changes override or add to the default settings before the database is built.
    for (const auto& [name, value] : settings_changes) {
        settings[name] = value;
    }
    data::build_question_database(database(), test_password, bank, settings);
}

QString ProgramFolder::database() const { return file("kesp2010.dat"); }

QString ProgramFolder::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

QString ProgramFolder::fingerprint() const {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir dir(dir_.path());
    // Listing by name and including hidden files makes the hash independent of directory order. A
    // file that fails to open is skipped entirely, name included.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
    }
    return hash.result().toHex();
}

void write_first_layout_file(const QString& path, int questions) {
    using namespace data;
    // The old file is removed first so nothing of it remains in the new one.
    QFile::remove(path);
    auto c = Connection::open(path, test_password, Connection::Mode::create);
    create_tables(*c);
    c->exec("insert into " + quoted(table::settings) + " (" + quoted(field::data_version) + ", " +
            quoted(field::launch_count) + ", " + quoted(field::question_order) + ") values (2010, 3, 1)");
    for (const QString& t : subject_tables_on_form()) {
        for (int n = 1; n <= questions; ++n) {
            // Here the example number is bound as the integer 100 + n rather than as text, and the
            // correct choice is always 1.
            Statement insert = c->prepare("insert into " + quoted(t) + " (" + quoted(field::number) + ", " +
                                          quoted(field::example_number) + ", " + quoted(field::question) + ", " +
                                          quoted(field::correct) + ") values (?, ?, ?, 1)");
            insert.bind(1, n).bind(2, 100 + n).bind(3, t + " 問題 " + QString::number(n));
            insert.run();
        }
    }
}

}  // namespace testing_support
