// 模擬試験 on the sample-sized subject and on a 30,000-question one (5 × 30,000 made-up questions
// with figures), side by side:
//
//   open_paper/sample, open_paper/large     the window made and painted once, its start page up
//   start_paper/sample, start_paper/large   開始 pressed: the paper dealt, its first question shown
//   read_paper_bank/sample, /large          what the window reads at its opening: the subject's
//                                           dealable questions, in its order
//   whole_subject_cursor/large              for reference: the subject's whole cursor read and
//                                           its dealable questions found, which the window read
//                                           at its opening before it read only what it deals
//
//   build/bench/bench_paper --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/common/answer_key.h"
#include "core/data/database_builder.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/exam/paper_deal.h"
#include "gui/exam/paper_window.h"
#include "gui/widgets/colour_button.h"
#include "support/practice_run.h"
#include "support/program_folder.h"
#include "tools/bank_generator/synthetic_bank.h"

using namespace testing_support;

namespace {

// 5 × 22 questions, the size of the bundled sample bank.
constexpr int sample_questions = 22;

struct LargeBank {
    QTemporaryDir temp;
    QString database;

    LargeBank() {
        QFile::copy(ProgramFolder(sample_bank(0)).file("soranote.ini"), temp.filePath("soranote.ini"));
        database = temp.filePath("kesp2010.dat");
        data::build_question_database(database, *app::read_database_password(temp.filePath("soranote.ini")),
                                      tools::synthetic_bank({}));
    }
};

LargeBank& large_bank() {
    static LargeBank bank;
    return bank;
}

// The program with the practice window up on 航空法規 of the sample or the large bank.
std::unique_ptr<PracticeRun> program_on(bool large) {
    auto run = std::make_unique<PracticeRun>(sample_bank(sample_questions));
    if (large) {
        run->context.close_database();
        QFile::remove(run->folder.database());
        QFile::copy(large_bank().database, run->folder.database());
        if (app::open_question_database(run->context) != app::OpenOutcome::opened) {
            return nullptr;
        }
    }
    run->choose(data::table::law);
    return run;
}

void BM_open_paper(benchmark::State& state, bool large) {
    auto run = program_on(large);
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    for (auto _ : state) {
        auto* window = new exam::PaperWindow(run->application, run->main());
        window->show();
        QCoreApplication::processEvents();  // laid out and painted once
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}

void BM_start_paper(benchmark::State& state, bool large) {
    auto run = program_on(large);
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto* window = new exam::PaperWindow(run->application, run->main());
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->cmd[exam::PaperWindow::start]->click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete window;
        run->application.close_figure_window();
        state.ResumeTiming();
    }
}

void BM_read_paper_bank(benchmark::State& state, bool large) {
    auto run = program_on(large);
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    int dealable = 0;
    for (auto _ : state) {
        dealable = int(exam::read_paper_bank(*run->context.db_connection, data::table::law).dealable.size());
    }
    state.counters["dealable"] = dealable;
}

void BM_whole_subject_cursor(benchmark::State& state) {
    auto run = program_on(true);
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    int dealable = 0;
    for (auto _ : state) {
        auto questions = data::open_recordset(*run->context.db_connection, data::table::law);
        dealable = 0;
        for (int position = 0; position < questions->record_count(); ++position) {
            const QVariant fifth = questions->value_at(position, data::field::choice(5));
            const int choices = fifth.isNull() || fifth.toString().isEmpty() ? 4 : 5;
            dealable += practice::answer_key(questions->value_at(position, data::field::correct), choices) != 0;
        }
    }
    state.counters["dealable"] = dealable;
}

}  // namespace

BENCHMARK_CAPTURE(BM_open_paper, sample, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_open_paper, large, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_start_paper, sample, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_start_paper, large, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_read_paper_bank, sample, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_read_paper_bank, large, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_whole_subject_cursor)->Unit(benchmark::kMillisecond)->Iterations(3);
