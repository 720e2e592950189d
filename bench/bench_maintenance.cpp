// The shutdown maintenance of a full-size question bank (5 × 2,000 questions with figures, over
// 50 MB) against a plain copy of the same file. Each maintenance benchmark reports its time as a
// multiple of the plain copy ("x_copy") and of a copy flushed to disk ("x_synced_copy").
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/app/shutdown.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "support/program_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int questions_per_subject = 2000;
constexpr int figure_bytes = 5400;  // incompressible, like JPEG data

std::vector<data::BankSubject> full_bank() {
    auto bank = testing_support::sample_bank(questions_per_subject);
    QRandomGenerator random(2010);
    for (auto& subject : bank) {
        for (auto& q : subject.questions) {
            q.figure.resize(figure_bytes);
            random.fillRange(reinterpret_cast<quint32*>(q.figure.data()), q.figure.size() / 4);
        }
    }
    return bank;
}

// One program folder for the whole run. The database as the editor leaves it (the first question
// of every subject deleted, so every row needs a new number) is kept aside and put back before
// each maintenance.
struct Fixture {
    testing_support::ProgramFolder folder{full_bank()};
    fs::path database = folder.database().toStdString();
    fs::path pristine = folder.file("pristine.dat").toStdString();
    fs::path copy = folder.file("copy.dat").toStdString();

    Fixture() {
        {
            auto c = data::Connection::open(folder.database(), testing_support::test_password);
            for (const QString& t : data::subject_tables_on_form()) {
                c->exec("delete from " + data::quoted(t) + " where " + data::quoted(data::field::number) +
                        " = 1");
            }
        }
        fs::copy_file(database, pristine, fs::copy_options::overwrite_existing);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void fsync_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

double plain_copy(bool synced) {
    Fixture& f = fixture();
    const auto start = Clock::now();
    fs::copy_file(f.database, f.copy, fs::copy_options::overwrite_existing);
    if (synced) {
        fsync_file(f.copy);
    }
    return seconds_since(start);
}

// The median of a few copies, as the yardstick for the ratios.
double copy_seconds(bool synced) {
    static double medians[2] = {0, 0};
    double& median = medians[synced ? 1 : 0];
    if (median == 0) {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i) {
            times.push_back(plain_copy(synced));
        }
        std::sort(times.begin(), times.end());
        median = times[times.size() / 2];
    }
    return median;
}

void BM_plain_copy(benchmark::State& state) {
    const bool synced = state.range(0) != 0;
    state.SetLabel(synced ? "flushed to disk" : "page cache");
    for (auto _ : state) {
        state.SetIterationTime(plain_copy(synced));
    }
    state.counters["MB"] = double(fs::file_size(fixture().database)) / 1e6;
}

// range(0): 0 = the launch counter passed 50 (compaction only); 1 = the editor was opened
// (renumbering of all five subjects, then compaction).
void BM_maintenance(benchmark::State& state) {
    const bool edited = state.range(0) != 0;
    state.SetLabel(edited ? "after the editor: renumber + compact" : "launch counter: compact");
    Fixture& f = fixture();
    double total = 0;
    for (auto _ : state) {
        fs::copy_file(f.pristine, f.database, fs::copy_options::overwrite_existing);
        app::AppContext context(f.folder.path());
        if (app::open_question_database(context) != app::OpenOutcome::opened) {
            state.SkipWithError("the database did not open");
            return;
        }
        if (edited) {
            context.maintenance_due = true;
        } else {
            data::Recordset& settings = context.settings();
            settings.set_value(data::field::launch_count, 51);
            settings.update();
        }
        const auto start = Clock::now();
        app::run_shutdown(context);
        const double seconds = seconds_since(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (context.maintenance_due == false || QFile::exists(f.folder.file("kesp_temp.mdb"))) {
            state.SkipWithError("the maintenance did not run");
            return;
        }
    }
    const double per_run = total / double(state.iterations());
    state.counters["x_copy"] = per_run / copy_seconds(false);
    state.counters["x_synced_copy"] = per_run / copy_seconds(true);
    state.counters["MB"] = double(fs::file_size(f.database)) / 1e6;
}

// Where the time of a compaction goes: milliseconds per step, averaged over the iterations.
void BM_compaction_steps(benchmark::State& state) {
    Fixture& f = fixture();
    const QString password = *app::read_database_password(f.folder.file("soranote.ini"));
    std::vector<double> spent(data::compaction_step_count + 1, 0.0);
    for (auto _ : state) {
        fs::copy_file(f.pristine, f.database, fs::copy_options::overwrite_existing);
        int current = 0;
        auto mark = Clock::now();
        const auto start = mark;
        const bool done = data::compact_database(f.folder.path(), "kesp2010.dat", password, [&](int step) {
            if (current > 0) {
                spent[size_t(current)] += seconds_since(mark);
            }
            current = step;
            mark = Clock::now();
        });
        spent[size_t(current)] += seconds_since(mark);
        state.SetIterationTime(seconds_since(start));
        if (!done) {
            state.SkipWithError("the compaction gave up");
            return;
        }
    }
    const char* names[] = {"", "1_clear", "2_copy", "3_export", "4_verify", "5_flush", "6_rename", "7_flush_dir", "8_remove"};
    for (int i = 1; i <= data::compaction_step_count; ++i) {
        state.counters[names[i]] = spent[size_t(i)] * 1000.0 / double(state.iterations());
    }
}

}  // namespace

BENCHMARK(BM_compaction_steps)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_copy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_maintenance)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
