// Reading in a question bank of 5 × 30,000 questions, from a bank folder and from CSV files: the
// whole import (read and check every file, then write in one transaction and renumber) into a
// database that already holds a small bank, replacing it. Every tenth question has a figure.
// Besides the time, each run reports the process's peak resident memory ("peak_rss_MB"); run
// one format per process to read it for that format alone:
//
//   build/bench/bench_exchange --benchmark_filter=bank --benchmark_repetitions=3
//   build/bench/bench_exchange --benchmark_filter=csv --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/exchange/question_exchange.h"
#include "support/program_folder.h"

namespace {

constexpr int questions_per_subject = 30000;

// One subject of the large bank; made and written one at a time, so that making the files does
// not raise the peak memory the import is measured by.
data::BankSubject large_subject(const QString& table, int seed) {
    data::BankSubject subject;
    subject.table_name = table;
    QRandomGenerator random(seed);
    for (int n = 1; n <= questions_per_subject; ++n) {
        data::BankQuestion q = testing_support::sample_question(n, 1 + n % 4);
        q.example_number = QString::number(random.bounded(1, 100000));  // not in file order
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

// The bank written once in each format, and a small database to import into.
struct Fixture {
    QTemporaryDir dir;
    testing_support::ProgramFolder folder{testing_support::sample_bank(20)};
    QString pristine = dir.filePath("pristine.dat");

    Fixture() {
        int seed = 0;
        for (const QString& table : data::subject_tables_on_form()) {
            const data::BankSubject subject = large_subject(table, ++seed);
            for (const auto& [format, name] : {std::pair{exchange::Format::bank, QString("bank")},
                                               std::pair{exchange::Format::csv, QString("csv")}}) {
                const QString part = dir.filePath(name + "_part");
                exchange::write_folder({subject}, part, format);
                QDir().mkpath(dir.filePath(name + "/figures"));
                QDirIterator files(part, QDir::Files, QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    const QString file = files.next();
                    QDir().rename(file, QDir(dir.filePath(name)).filePath(QDir(part).relativeFilePath(file)));
                }
                QDir(part).removeRecursively();
            }
        }
        QFile::copy(folder.database(), pristine);
        malloc_trim(0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void import_folder(benchmark::State& state, exchange::Format format, const char* name) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(f.folder.database());
        QFile::copy(f.pristine, f.folder.database());
        state.ResumeTiming();
        const auto subjects = exchange::read_folder(f.dir.filePath(name), format);
        auto c = data::Connection::open(f.folder.database(), testing_support::test_password);
        const auto counts = exchange::import_subjects(*c, subjects, exchange::ImportMode::replace);
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["questions"] = 5.0 * questions_per_subject;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_import_bank_folder(benchmark::State& state) { import_folder(state, exchange::Format::bank, "bank"); }
void BM_import_csv(benchmark::State& state) { import_folder(state, exchange::Format::csv, "csv"); }

}  // namespace

BENCHMARK(BM_import_bank_folder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_import_csv)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
