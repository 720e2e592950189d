// Question exchange at scale: peak memory of an import and an export in the program's own code
// path (the calls the 問題の読み込み / 問題の書き出し menu items make), and the time of an import
// against the same rows written set-based through the same library. One step per process, so that
// each peak (VmHWM) is that step's alone; bench/scale_bench.sh runs them all with the command line.
//
//   bench_exchange_scale make DIR               the banks and a small database in DIR
//   bench_exchange_scale import DIR FOLDER      import FOLDER into DIR/work.dat (replace mode)
//   bench_exchange_scale export DIR OUTDIR      export DIR/work.dat
//   bench_exchange_scale speed DIR RUNS         import bank_5x30000 vs the set-based reference
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/question_bank.h"
#include "core/data/schema.h"
#include "core/exchange/question_exchange.h"
#include "support/program_folder.h"

namespace {

using testing_support::test_password;

constexpr int questions_per_subject = 30000;
constexpr int csv_rows = 1000000;

// Peak resident memory of this process so far, in MB.
double peak_mb() {
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
            }
        }
    }
    return -1;
}

// One subject of the large bank, every tenth question with a 4 KB figure, 例題番号 not in file order.
data::BankSubject large_subject(const QString& table, int seed) {
    data::BankSubject subject;
    subject.table_name = table;
    QRandomGenerator random(seed);
    for (int n = 1; n <= questions_per_subject; ++n) {
        data::BankQuestion q = testing_support::sample_question(n, 1 + n % 4);
        q.example_number = QString::number(random.bounded(1, 100000));
        q.text += "\n次の文の(ア)に入る語句として正しいものはどれか。[下線部]は強調される。";
        q.choices[4].clear();
        q.fixed_pitch = n % 7 == 0;
        if (n % 10 == 0) {
            q.figure = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(4000, char(n));
            q.figure_file = QString("%1_%2.jpg").arg(exchange::bank_file_stem(table)).arg(n);
        }
        subject.questions.push_back(std::move(q));
    }
    return subject;
}

// The 5 × 30,000 bank in one format, written one subject at a time.
void write_large_bank(const QString& folder, exchange::Format format) {
    int seed = 0;
    for (const QString& table : data::subject_tables_on_form()) {
        const QString part = folder + "_part";
        exchange::write_folder({large_subject(table, ++seed)}, part, format);
        QDir().mkpath(folder + "/figures");
        for (const QString& sub : {QString(), QString("figures")}) {
            const QDir from(part + "/" + sub);
            for (const QString& name : from.entryList(QDir::Files)) {
                QDir().rename(from.filePath(name), QDir(folder + "/" + sub).filePath(name));
            }
        }
        QDir(part).removeRecursively();
    }
}

// A 1,000,000-row CSV file for one subject, written row by row; every 1000th row has a figure.
void write_million_rows(const QString& folder) {
    QDir().mkpath(folder + "/figures");
    QFile figure(folder + "/figures/f.png");
    figure.open(QIODevice::WriteOnly);
    figure.write(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(2000, 'x'));
    figure.close();
    QFile file(folder + "/" + data::table::law + ".csv");
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out << "\xEF\xBB\xBF" << "問題ID,例題番号,問題,1,2,3,4,5,正解,等幅フォント,図\r\n";
    for (int n = 1; n <= csv_rows; ++n) {
        out << ',' << (qint64(n) * 7919) % csv_rows + 1 << ",\"問題 " << n << "\n次の文の(ア)に入る語句として正しいものはどれか。\","
            << "選択肢 " << n << "-1,選択肢 " << n << "-2,選択肢 " << n << "-3,選択肢 " << n << "-4,," << 1 + n % 4
            << ',' << (n % 7 == 0 ? "はい" : "いいえ") << ',' << (n % 1000 == 0 ? "figures/f.png" : "") << "\r\n";
    }
}

int make(const QString& dir) {
    QDir().mkpath(dir);
    QFile ini(dir + "/soranote.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[database]\npassword=" + test_password.toUtf8() + "\n");
    ini.close();
    data::build_question_database(dir + "/pristine.dat", test_password, testing_support::sample_bank(20));
    write_large_bank(dir + "/bank_5x30000", exchange::Format::bank);
    write_large_bank(dir + "/csv_5x30000", exchange::Format::csv);
    write_million_rows(dir + "/csv_1000000");
    return 0;
}

// What the menu item does: check the folder, plan both modes for the dialog, write in replace mode.
int import_folder(const QString& dir, const QString& folder) {
    const auto source = exchange::ImportSource::check_folder(folder, exchange::format_of_folder(folder));
    auto c = data::Connection::open(dir + "/work.dat", test_password);
    exchange::plan_import(*c, source, exchange::ImportMode::append);
    exchange::plan_import(*c, source, exchange::ImportMode::replace);
    int total = 0;
    for (const auto& count : exchange::import_subjects(*c, source, exchange::ImportMode::replace)) {
        total += count.total;
    }
    std::printf("import %s: %d questions, peak %.1f MB\n", qPrintable(folder), total, peak_mb());
    return 0;
}

int export_folder(const QString& dir, const QString& out, exchange::Format format) {
    auto c = data::Connection::open(dir + "/work.dat", test_password, data::Connection::Mode::read_only);
    int total = 0;
    for (const auto& s : exchange::export_database(*c, out, format)) {
        total += s.questions;
    }
    std::printf("export %s: %d questions, peak %.1f MB\n", qPrintable(out), total, peak_mb());
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void fresh_copy(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::copy(from, to);
}

// The import of the 5 × 30,000 bank folder (check, plan, write, renumber) against the same rows
// written set-based: the imported database's rows copied in by one insert ... select per subject,
// in one transaction that also removes the old rows.
int speed(const QString& dir, int runs) {
    const QString folder = dir + "/bank_5x30000";
    std::vector<double> imports;
    std::vector<double> references;
    std::vector<double> checks;  // the first reading of the files, within the import
    for (int run = 0; run < runs; ++run) {
        fresh_copy(dir + "/pristine.dat", dir + "/speed.dat");
        QElapsedTimer timer;
        timer.start();
        double checked = 0;
        {
            const auto source = exchange::ImportSource::check_folder(folder, exchange::Format::bank);
            checked = double(timer.nsecsElapsed()) / 1e6;
            auto c = data::Connection::open(dir + "/speed.dat", test_password);
            exchange::import_subjects(*c, source, exchange::ImportMode::replace);
        }
        imports.push_back(double(timer.nsecsElapsed()) / 1e6);
        checks.push_back(checked);

        fresh_copy(dir + "/pristine.dat", dir + "/reference.dat");
        timer.restart();
        {
            auto c = data::Connection::open(dir + "/reference.dat", test_password);
            c->exec("attach database '" + dir + "/speed.dat' as imported key '" + test_password + "'");
            data::Transaction transaction(*c);
            QStringList names;
            for (const QString& f : data::subject_fields()) {
                names << data::quoted(f);
            }
            names << data::quoted(data::field::question_id);
            for (const QString& t : data::subject_tables_on_form()) {
                c->exec("delete from main." + data::quoted(t));
                c->exec("insert into main." + data::quoted(t) + " (" + names.join(", ") + ") select " +
                        names.join(", ") + " from imported." + data::quoted(t));
            }
            transaction.commit();
        }
        references.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("run %d: import %.0f ms (of which the first reading of the files %.0f ms), set-based %.0f ms\n",
                    run + 1, imports.back(), checks.back(), references.back());
    }
    const double i = median(imports);
    const double r = median(references);
    std::printf("import of 5 x 30,000 (bank folder): median %.0f ms; the same rows set-based: median %.0f ms; "
                "ratio %.2f (aim <= 2)\n",
                i, r, i / r);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    try {
        if (a.size() == 2 && a[0] == "make") {
            return make(a[1]);
        }
        if (a.size() == 3 && a[0] == "import") {
            return import_folder(a[1], a[2]);
        }
        if (a.size() == 4 && a[0] == "export") {
            return export_folder(a[1], a[2], a[3] == "csv" ? exchange::Format::csv : exchange::Format::bank);
        }
        if (a.size() == 3 && a[0] == "speed") {
            return speed(a[1], a[2].toInt());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_exchange_scale make DIR | import DIR FOLDER | export DIR OUTDIR bank|csv | "
                         "speed DIR RUNS\n");
    return 2;
}
