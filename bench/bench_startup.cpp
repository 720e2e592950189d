// Start-up costs of the locks and keys: the first start of the installed layout (the template
// copied into the user's folder and encrypted anew under the user's own password) and an opening
// refused for a wrong password (a later page of the file checked to tell it from a damaged first
// page), each beside an ordinary opening of the same file; and the opening of a user's copy under
// a derived key beside the same copy under a raw key.
//
//   build/bench/bench_startup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "core/app/app_context.h"
#include "core/app/data_location.h"
#include "core/app/open_database.h"
#include "core/data/connection.h"
#include "support/program_folder.h"

namespace {

constexpr int questions_per_subject = 400;

void first_start_of_the_installed_layout(benchmark::State& state) {
    const testing_support::ProgramFolder installed(testing_support::sample_bank(questions_per_subject));
    QTemporaryDir home;
    const QString user = QDir(home.path()).filePath("Soranote");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(user).removeRecursively();
        state.ResumeTiming();
        std::unique_ptr<app::SingleInstance> lock;
        if (app::claim_data_folder({user, installed.path()}, lock) != app::ClaimOutcome::ready) {
            state.SkipWithError("the first start failed");
            return;
        }
    }
    state.counters["database_kB"] = double(QFile(installed.database()).size()) / 1024;
}
BENCHMARK(first_start_of_the_installed_layout)->Unit(benchmark::kMillisecond);

void opening(benchmark::State& state, bool right_password) {
    const testing_support::ProgramFolder folder(testing_support::sample_bank(questions_per_subject));
    if (!right_password) {
        QFile ini(folder.file("soranote.ini"));
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write("[database]\npassword=another\n");
    }
    const app::OpenOutcome expected = right_password ? app::OpenOutcome::opened : app::OpenOutcome::wrong_password;
    for (auto _ : state) {
        app::AppContext context(folder.path());
        if (app::open_question_database(context) != expected) {
            state.SkipWithError("unexpected outcome");
            return;
        }
        context.close_database();
    }
}
// The same file keyed the two ways a user's copy has been: its random password put through the
// key derivation (as earlier versions made the copy) and the same digits as a raw key (as now).
void opening_users_copy(benchmark::State& state, bool raw_key) {
    const testing_support::ProgramFolder folder(testing_support::sample_bank(questions_per_subject));
    const QString digits = QString("0123456789abcdef").repeated(4);
    const QString password = raw_key ? "x'" + digits + "'" : digits;
    data::Connection::open(folder.database(), testing_support::test_password)->rekey(password);
    QSettings(folder.file("soranote.ini"), QSettings::IniFormat).setValue("database/password", password);
    for (auto _ : state) {
        app::AppContext context(folder.path());
        if (app::open_question_database(context) != app::OpenOutcome::opened) {
            state.SkipWithError("the copy did not open");
            return;
        }
        context.close_database();
    }
}
BENCHMARK_CAPTURE(opening_users_copy, derived_key, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(opening_users_copy, raw_key, true)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(opening, right_password, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(opening, wrong_password, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
