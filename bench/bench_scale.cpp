// A bank near the numbering ceiling: 5 × 30,000 made-up questions with 150 figures, built by the
// synthetic bank generator into a temporary folder (or taken from --bank-dir, a folder holding
// soranote.ini and kesp2010.dat, as bench/scale_bench.sh makes it).
//
//   opening at start-up         the whole opening of the file (schema, settings row, quick check
//                               reading every page), and the quick check alone
//   choosing a subject          click on the subject chooser → practice window shown, on a bank of
//                               the bundled sample's size (5 × 22) and on the large one
//   renumbering                 all five subjects after the editor deleted each one's first question
//   shutdown after the editor   renumbering + compaction, and the compaction alone
//   exit maintenance (CPU)      the same two, CPU time, interleaved: medians and their ratio
//   printing                    a subject of 1,000 questions of the same kind, to a PDF file
//
//   build/bench/bench_scale --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   build/bench/bench_scale --bank-dir=DIR ...      use a bank made beforehand
//   build/bench/bench_scale --choose-once=DIR       choose a subject once and print the peak
//                                                   resident memory (for /usr/bin/time -v too)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/app/renumber.h"
#include "core/app/shutdown.h"
#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/print/print_engine.h"
#include "support/practice_run.h"
#include "support/program_folder.h"
#include "tools/bank_generator/synthetic_bank.h"

using namespace testing_support;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

QString bank_dir;  // --bank-dir

const QString chosen = data::table::law;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The big bank once per run: kesp2010.dat as built ("pristine", with some marks of an earlier
// run) and as the editor leaves it ("edited": the first question of every subject deleted, so that
// every row needs a new number).
struct BigBank {
    QTemporaryDir temp;
    QString folder;
    fs::path pristine;
    fs::path edited;

    BigBank() {
        folder = bank_dir;
        if (folder.isEmpty()) {
            folder = temp.path();
            QFile::copy(ProgramFolder(sample_bank(0)).file("soranote.ini"), temp.filePath("soranote.ini"));
            data::build_question_database(temp.filePath("kesp2010.dat"),
                                          *app::read_database_password(temp.filePath("soranote.ini")),
                                          tools::synthetic_bank({}));
        }
        const QString password = *app::read_database_password(QDir(folder).filePath("soranote.ini"));
        pristine = (temp.path() + "/pristine.dat").toStdString();
        edited = (temp.path() + "/edited.dat").toStdString();
        fs::copy_file(QDir(folder).filePath("kesp2010.dat").toStdString(), pristine,
                      fs::copy_options::overwrite_existing);
        {
            auto c = data::Connection::open(QString::fromStdString(pristine.string()), password);
            for (const QString& t : data::subject_tables_on_form()) {
                c->exec("update " + data::quoted(t) + " set " + data::quoted(data::field::check) + " = 1 where " +
                        data::quoted(data::field::number) + " % 300 = 7");
                c->exec("update " + data::quoted(t) + " set " + data::quoted(data::field::skip) + " = 1 where " +
                        data::quoted(data::field::number) + " % 500 = 11");
            }
        }
        fs::copy_file(pristine, edited, fs::copy_options::overwrite_existing);
        auto c = data::Connection::open(QString::fromStdString(edited.string()), password);
        for (const QString& t : data::subject_tables_on_form()) {
            c->exec("delete from " + data::quoted(t) + " where " + data::quoted(data::field::number) + " = 1");
        }
    }
};

BigBank& big_bank() {
    static BigBank bank;
    return bank;
}

// A program running on a copy of `database`, as start-up leaves it.
std::unique_ptr<PracticeRun> program_on(const fs::path& database) {
    auto run = std::make_unique<PracticeRun>(sample_bank(0));
    run->context.close_database();
    fs::copy_file(database, run->folder.database().toStdString(), fs::copy_options::overwrite_existing);
    if (app::open_question_database(run->context) != app::OpenOutcome::opened) {
        return nullptr;
    }
    return run;
}

double file_mb(const QString& path) { return double(QFile(path).size()) / 1e6; }

// Arg 1: open_question_database as start-up calls it; arg 0: its quick check alone. The file is
// in the page cache after the first round, so this is the decryption and checking, not the disk.
void BM_open_database(benchmark::State& state) {
    BigBank& bank = big_bank();
    auto run = program_on(bank.pristine);  // the first opening also adds what older files lack
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    const bool whole_opening = state.range(0) == 1;
    for (auto _ : state) {
        if (whole_opening) {
            run->context.close_database();
        }
        const auto start = Clock::now();
        const bool ok = whole_opening ? app::open_question_database(run->context) == app::OpenOutcome::opened
                                      : run->context.db_connection->intact(data::Connection::Check::quick);
        state.SetIterationTime(seconds_since(start));
        if (!ok) {
            state.SkipWithError("the database did not open or check");
            return;
        }
    }
    state.counters["MB"] = file_mb(run->folder.database());
}

// The same made-up questions as the large bank, 22 per subject: the bundled sample bank's size.
const fs::path& sample_sized_bank() {
    static QTemporaryDir temp;
    static const fs::path database = [] {
        tools::SyntheticBankOptions options;
        options.questions_per_subject = 22;
        const QString path = temp.filePath("kesp2010.dat");
        QFile::copy(ProgramFolder(sample_bank(0)).file("soranote.ini"), temp.filePath("soranote.ini"));
        data::build_question_database(path, *app::read_database_password(temp.filePath("soranote.ini")),
                                      tools::synthetic_bank(options));
        return fs::path(path.toStdString());
    }();
    return database;
}

// Arg 0: a bank of the sample's size; arg 1: the large bank.
void BM_choose_subject(benchmark::State& state) {
    const bool large = state.range(0) == 1;
    state.SetLabel(large ? "5 x 30,000" : "sample size, 5 x 22");
    const fs::path& database = large ? big_bank().pristine : sample_sized_bank();
    for (auto _ : state) {
        state.PauseTiming();
        auto run = program_on(database);
        if (!run) {
            state.SkipWithError("the database did not open");
            return;
        }
        state.ResumeTiming();
        run->choose(chosen);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!run->main() || !run->main()->isVisible()) {
            state.SkipWithError("no practice window");
            return;
        }
        state.counters["questions"] = run->session.question_rs->record_count();
        state.counters["MB"] = file_mb(run->folder.database());
        run.reset();
        state.ResumeTiming();
    }
}

void BM_renumber_five_subjects(benchmark::State& state) {
    BigBank& bank = big_bank();
    for (auto _ : state) {
        auto run = program_on(bank.edited);
        if (!run) {
            state.SkipWithError("the database did not open");
            return;
        }
        const auto start = Clock::now();
        for (const QString& t : data::subject_tables_on_form()) {
            app::renumber_table(*run->context.db_connection, t);
        }
        state.SetIterationTime(seconds_since(start));
    }
}

// A program whose shutdown will do the maintenance: after the editor (on the edited bank), or with
// the launch counter over its limit (on the bank as built).
std::unique_ptr<PracticeRun> due_for_maintenance(bool edited) {
    BigBank& bank = big_bank();
    auto run = program_on(edited ? bank.edited : bank.pristine);
    if (run && edited) {
        run->context.maintenance_due = true;
    } else if (run) {
        run->context.settings().set_value(data::field::launch_count, 51);
        run->context.settings().update();
    }
    return run;
}

// range(0): 1 = after the editor (renumbering, then compaction); 0 = the launch counter passed
// its limit (compaction alone).
void BM_shutdown(benchmark::State& state) {
    const bool edited = state.range(0) != 0;
    state.SetLabel(edited ? "after the editor: renumber + compact" : "compaction alone");
    for (auto _ : state) {
        auto run = due_for_maintenance(edited);
        if (!run) {
            state.SkipWithError("the database did not open");
            return;
        }
        app::AppContext& s = run->context;
        const auto start = Clock::now();
        app::run_shutdown(s);
        state.SetIterationTime(seconds_since(start));
        if (!s.maintenance_due || QFile::exists(run->folder.file("kesp_temp.mdb"))) {
            state.SkipWithError("the maintenance did not run");
            return;
        }
    }
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The exit maintenance after the editor against the compaction alone, in CPU time (the machine
// may be loaded), rounds interleaved so that both meet the same conditions. Prints the medians and
// their ratio; the counters hold them too.
void BM_exit_maintenance_cpu(benchmark::State& state) {
    const int rounds = int(state.range(0));
    std::vector<double> edited_cpu;
    std::vector<double> compaction_cpu;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (const bool edited : {true, false}) {
                auto run = due_for_maintenance(edited);
                if (!run) {
                    state.SkipWithError("the database did not open");
                    return;
                }
                app::AppContext& s = run->context;
                const double start = cpu_seconds();
                app::run_shutdown(s);
                (edited ? edited_cpu : compaction_cpu).push_back(cpu_seconds() - start);
                if (!s.maintenance_due || QFile::exists(run->folder.file("kesp_temp.mdb"))) {
                    state.SkipWithError("the maintenance did not run");
                    return;
                }
            }
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double after_edit = median(edited_cpu);
    const double alone = median(compaction_cpu);
    state.counters["edit_cpu_s"] = after_edit;
    state.counters["compaction_cpu_s"] = alone;
    state.counters["ratio"] = after_edit / alone;
    std::printf("exit maintenance, CPU medians of %zu: after the editor %.2f s, compaction alone %.2f s, ratio %.2f\n",
                edited_cpu.size(), after_edit, alone, after_edit / alone);
}

// Printing a subject of 1,000 made-up questions (whole set with answers) to a PDF file.
void BM_print_1000_questions(benchmark::State& state) {
    tools::SyntheticBankOptions options;
    options.questions_per_subject = 1000;
    options.figure_share = 0;
    OpenProgram program(tools::synthetic_bank(options));
    const std::unique_ptr<data::Recordset> questions = data::open_recordset(*program.context.db_connection, chosen);
    const print::PrintRequest request{questions.get(), chosen, 4};
    QTemporaryDir out;
    const QString file = out.filePath("print.pdf");
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const print::JobOutcome outcome =
            print::run_print_job(request, printer, "pdf", [] { return QDateTime(QDate(2010, 7, 1), QTime(14, 5)); });
        if (!outcome.printed) {
            state.SkipWithError("the job failed");
            return;
        }
        pages = outcome.pages;
    }
    state.counters["pages"] = pages;
}

// One choice of a subject on a copy of DIR/kesp2010.dat; prints the peak resident memory in MB.
int choose_once(const QString& dir) {
    auto run = program_on(QDir(dir).filePath("kesp2010.dat").toStdString());
    if (!run) {
        return 1;
    }
    run->choose(chosen);
    QCoreApplication::processEvents();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory after choosing %d questions: %.1f MB\n",
                run->session.question_rs ? run->session.question_rs->record_count() : -1,
                double(usage.ru_maxrss) / 1024.0);
    return run->main() && run->main()->isVisible() ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_open_database)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_choose_subject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_renumber_five_subjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_shutdown)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_exit_maintenance_cpu)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_print_1000_questions)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--choose-once=")) {
            return choose_once(arg.section('=', 1));
        }
        if (arg.startsWith("--bank-dir=")) {
            bank_dir = arg.section('=', 1);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
