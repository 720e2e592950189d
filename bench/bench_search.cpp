// 問題検索 on the largest bank: 5 × 30,000 made-up questions.
//
//   opening 問題検索             the window made (the folded index built) and painted once
//   a search per keystroke       a phrase typed one character at a time, each look-up and the
//                                repaint of the list measured on its own (the figure: its median)
//   memory held                  the resident size with the window open less before it
//                                (counter "extra_MB", the heap trimmed before each opening), the
//                                same once the heap the opening freed is given back ("held_MB"),
//                                and what the index itself holds by its own count ("index_MB")
//
//   build/bench/bench_search --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <unistd.h>

#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/data/database_builder.h"
#include "core/data/schema.h"
#include "gui/search/search_window.h"
#include "support/practice_run.h"
#include "support/program_folder.h"
#include "tools/bank_generator/synthetic_bank.h"

using namespace testing_support;

namespace {

struct LargeBank {
    QTemporaryDir temp;
    QString database;
    LargeBank() {
        QFile::copy(ProgramFolder(sample_bank(0)).file("soranote.ini"), temp.filePath("soranote.ini"));
        database = temp.filePath("kesp2010.dat");
        const QString password = *app::read_database_password(temp.filePath("soranote.ini"));
        data::build_question_database(database, password, tools::synthetic_bank({}));
    }
};

LargeBank& large_bank() {
    static LargeBank bank;
    return bank;
}

std::unique_ptr<PracticeRun> program_on_bank() {
    auto run = std::make_unique<PracticeRun>(sample_bank(0));
    run->context.close_database();
    QFile::remove(run->folder.database());
    QFile::copy(large_bank().database, run->folder.database());
    if (app::open_question_database(run->context) != app::OpenOutcome::opened) {
        return nullptr;
    }
    return run;
}

double resident_mb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void BM_open_search_window(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    run->choose(data::table::law);
    double extra = 0;
    double held = 0;
    double index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        malloc_trim(0);  // what the window before this one freed goes back, so that it is not reused unseen
        const double before = resident_mb();
        state.ResumeTiming();
        auto* window = new search::SearchWindow(run->context, run->main());
        window->show();
        QCoreApplication::processEvents();  // laid out and painted once
        state.PauseTiming();
        extra = resident_mb() - before;
        malloc_trim(0);
        held = resident_mb() - before;
        index = double(window->index().bytes_held()) / (1024.0 * 1024.0);
        delete window;
        state.ResumeTiming();
    }
    state.counters["extra_MB"] = extra;
    state.counters["held_MB"] = held;
    state.counters["index_MB"] = index;
}

// Each iteration types the phrase afresh; the time reported is the median keystroke of it.
void BM_search_per_keystroke(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    run->choose(data::table::law);
    auto* window = new search::SearchWindow(run->context, run->main());
    window->show();
    QCoreApplication::processEvents();
    const QString phrase = "ｆｌ350の積乱雲";
    size_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->query->clear();
        window->search_now();
        QCoreApplication::processEvents();
        std::vector<double> these;
        for (int n = 1; n <= phrase.size(); ++n) {
            const auto start = std::chrono::steady_clock::now();
            window->query->setText(phrase.left(n));
            window->search_now();
            QCoreApplication::processEvents();  // the list repainted
            these.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        hits = window->hits().size();
        std::sort(these.begin(), these.end());
        state.SetIterationTime(these[these.size() / 2]);
        state.ResumeTiming();
    }
    state.counters["hits_at_end"] = double(hits);
    delete window;
}

}  // namespace

BENCHMARK(BM_open_search_window)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_search_per_keystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
