// soranote_bank: turns the text question bank into the encrypted question database, and carries
// questions between a database and a bank folder or CSV files.
//
//   soranote_bank [--if-missing | --replace] --ini soranote.ini --out kesp2010.dat <bank folder>
//   soranote_bank export --ini INI --db DB [--format bank|csv] OUTDIR
//   soranote_bank import --ini INI --db DB [--format bank|csv] [--replace] [--yes] INDIR

#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <memory>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/app/single_instance.h"
#include "core/data/data_error.h"
#include "core/data/database_builder.h"
#include "core/data/question_bank.h"
#include "core/exchange/question_exchange.h"

namespace {

const char* const usage =
    "usage: soranote_bank [--if-missing | --replace] --ini soranote.ini --out kesp2010.dat <bank folder>\n"
    "       soranote_bank export --ini INI --db DB [--format bank|csv] OUTDIR\n"
    "       soranote_bank import --ini INI --db DB [--format bank|csv] [--replace] [--yes] INDIR\n";

struct Arguments {
    QString command;  // empty: build a database
    QString ini;
    QString out;
    QString db;
    QString folder;
    exchange::Format format = exchange::Format::bank;
    bool if_missing = false;
    bool replace = false;  // import: replace each subject; build: replace an existing database
    bool yes = false;  // an import may remove questions that have a study record
};

// Fills `a` from the command line; false (with the reason on standard error) when it is wrong.
bool parse(const QStringList& args, Arguments& a, QTextStream& err) {
    int i = 0;
    if (!args.isEmpty() && (args[0] == "export" || args[0] == "import")) {
        a.command = args[0];
        i = 1;
    }
    const bool exchange = !a.command.isEmpty();
    for (; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--ini" && has_value) {
            a.ini = args[++i];
        } else if (arg == "--out" && has_value && !exchange) {
            a.out = args[++i];
        } else if (arg == "--if-missing" && !exchange) {
            a.if_missing = true;
        } else if (arg == "--db" && has_value && exchange) {
            a.db = args[++i];
        } else if (arg == "--format" && has_value && exchange) {
            const QString format = args[++i];
            if (format != "bank" && format != "csv") {
                err << "unknown format: " << format << " (bank or csv)\n";
                return false;
            }
            a.format = format == "csv" ? exchange::Format::csv : exchange::Format::bank;
        } else if (arg == "--replace" && a.command != "export") {
            a.replace = true;
        } else if (arg == "--yes" && a.command == "import") {
            a.yes = true;
        } else if (!arg.startsWith("--") && a.folder.isEmpty()) {
            a.folder = arg;
        } else {
            err << "unknown argument: " << arg << "\n";
            return false;
        }
    }
    if (a.ini.isEmpty() || a.folder.isEmpty() || (exchange ? a.db.isEmpty() : a.out.isEmpty()) ||
        (a.if_missing && a.replace)) {
        err << usage;
        return false;
    }
    return true;
}

// The lock the program takes on its data folder and its database: while either is held, the
// database is in use and the tool leaves it alone. Null, with the reason on standard error, when
// it cannot be had.
std::unique_ptr<app::SingleInstance> take_lock(const QString& database, QTextStream& err) {
    auto lock = std::make_unique<app::SingleInstance>(QFileInfo(database).absolutePath());
    lock->lock_database(database);
    switch (lock->state()) {
        case app::SingleInstance::State::held:
            return lock;
        case app::SingleInstance::State::busy:
            err << database << ": Soranote が起動中です。終了してから実行してください\n";
            return nullptr;
        case app::SingleInstance::State::failed:
            err << database << ": 問題データベースをロックできません: " << lock->problem() << "\n";
            return nullptr;
    }
    return nullptr;
}

int build(const Arguments& a, QTextStream& err) {
    const bool exists = QFileInfo::exists(a.out) || QFileInfo(a.out).isSymLink();
    if (a.if_missing && exists) {
        return 0;
    }
    // A database may hold a trainee's record and marks: it is replaced only when asked, and never
    // while a program runs on it.
    if (exists && !a.replace) {
        err << a.out << ": 問題データベースがすでにあります。置き換えるには --replace を付けます\n";
        return 1;
    }
    const auto lock = take_lock(a.out, err);
    if (!lock) {
        return 1;
    }
    const std::optional<QString> password = app::read_database_password(a.ini);
    if (!password) {
        err << a.ini << ": no database/password setting\n";
        return 1;
    }
    const std::vector<data::BankSubject> subjects = data::read_bank(a.folder);
    data::build_question_database(a.out, *password, subjects);
    int total = 0;
    for (const auto& s : subjects) {
        total += int(s.questions.size());
    }
    QTextStream(stdout) << a.out << ": " << total << " questions\n";
    return 0;
}

// Asked on the terminal when removing questions loses study record rows; without a terminal the
// answer is no (--yes says yes beforehand).
bool agreed(qint64 lost, QTextStream& err) {
    err << "学習記録 " << lost << " 件が消えます。続けますか? [y/N] ";
    err.flush();
    if (!isatty(STDIN_FILENO)) {
        err << "\n(端末がないので続けません。続けるには --yes を付けます)\n";
        return false;
    }
    QTextStream in(stdin);
    const QString reply = in.readLine().trimmed();
    return reply == "y" || reply == "Y" || reply == "yes";
}

int exchange_questions(const Arguments& a, QTextStream& err) {
    // While the program runs on the database, it alone may use it: an import would change the
    // questions under it, and even a reader could make its next write fail.
    const auto lock = take_lock(a.db, err);
    if (!lock) {
        return 1;
    }
    exchange::ImportSource incoming;
    if (a.command == "import") {
        // Everything is read and checked before the database is opened; what is kept of it is
        // small, and the files are read again while they are written.
        incoming = exchange::ImportSource::check_folder(a.folder, a.format);
    }
    app::AppContext state(QFileInfo(a.db).absolutePath());
    QString reason;
    // Export only reads: it opens the file read-only and leaves an older file as it is.
    const auto access = a.command == "export" ? app::Access::read_only : app::Access::read_write;
    if (const auto opened = app::open_question_database(state, a.db, a.ini, &reason, access);
        opened != app::OpenOutcome::opened) {
        err << a.db << ": " << app::opening_message(opened, reason).trimmed().replace('\n', ' ') << "\n";
        return 1;
    }
    QTextStream out(stdout);
    if (a.command == "export") {
        for (const auto& s : exchange::export_database(*state.db_connection, a.folder, a.format)) {
            out << s.table_name << ": " << s.questions << "\n";
        }
        return 0;
    }
    const auto mode = a.replace ? exchange::ImportMode::replace : exchange::ImportMode::append;
    const auto plan = exchange::plan_import(*state.db_connection, incoming, mode);
    for (const auto& c : plan) {
        out << exchange::plan_line(c).trimmed() << "\n";
    }
    out.flush();
    if (const qint64 lost = exchange::record_rows_lost(plan); lost > 0 && !a.yes && !agreed(lost, err)) {
        err << a.db << ": 読み込みをやめました。データベースは変わっていません\n";
        return 1;
    }
    for (const auto& c : exchange::import_subjects(*state.db_connection, incoming, mode)) {
        out << c.table_name << ": +" << c.imported << " = " << c.total << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    QTextStream err(stderr);
    Arguments a;
    if (!parse(QCoreApplication::arguments().mid(1), a, err)) {
        return 2;
    }
    try {
        return a.command.isEmpty() ? build(a, err) : exchange_questions(a, err);
    } catch (const data::BankError& e) {
        err << e.file << ":" << e.line << ": " << e.reason << "\n";
    } catch (const data::DataError& e) {
        err << (a.command.isEmpty() ? a.out : a.db) << ": " << e.what() << "\n";
    }
    return 1;
}
