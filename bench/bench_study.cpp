// The study record's cost: answering in the practice window with the record on and off, on a
// subject whose record already holds 100,000 answers, and opening 学習記録 on that record.
//
//   build/bench/bench_study --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "core/data/connection.h"
#include "core/study/study_record.h"
#include "gui/study/study_window.h"
#include "support/practice_run.h"

using namespace testing_support;

namespace {

const QString law = QStringLiteral("航空法規");
constexpr int record_rows = 100000;
constexpr int questions = 600;
const QDateTime today(QDate(2026, 3, 10), QTime(12, 0));

std::vector<data::BankSubject> bench_bank() {
    auto bank = sample_bank(5);
    for (auto& s : bank) {
        if (s.table_name == law) {
            s.questions.clear();
            for (int n = 1; n <= questions; ++n) {
                s.questions.push_back(sample_question(n, 1 + n % 5));
            }
        }
    }
    return bank;
}

// 100,000 answers over the last 200 days, a third of them wrong, a few skipped.
void fill_record(const PracticeRun& run) {
    auto c = data::Connection::open(run.folder.database(), test_password);
    QRandomGenerator random(12);
    data::Transaction transaction(*c);
    for (int i = 0; i < record_rows; ++i) {
        const int r = int(random.bounded(100));
        const auto outcome = r < 3 ? study::Outcome::skipped : r < 35 ? study::Outcome::wrong : study::Outcome::right;
        const QDateTime at = today.addSecs(-qint64(random.bounded(200 * 86400)));
        study::add_answer(*c, {1 + qint64(random.bounded(questions)), law, at, outcome, int(random.bounded(60))});
    }
    transaction.commit();
}

void BM_answer(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    PracticeRun run(bench_bank());
    fill_record(run);
    run.context.now = [] { return today; };
    run.choose(law);
    run.main()->set_recording(record);
    for (auto _ : state) {
        run.answer_right();
        QCoreApplication::processEvents();
    }
    state.SetLabel(record ? "record on" : "record off");
}

void BM_open_study_window(benchmark::State& state) {
    PracticeRun run(bench_bank());
    fill_record(run);
    run.choose(law);
    for (auto _ : state) {
        auto* window = new study::StudyWindow(run.context, run.session.current_subject, today.date(), run.main());
        window->show();
        QCoreApplication::processEvents();  // laid out and painted once
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}

}  // namespace

// Each iteration answers one question; the pass holds more questions than are answered.
BENCHMARK(BM_answer)->Arg(0)->Arg(1)->Iterations(questions - 50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open_study_window)->Iterations(10)->Unit(benchmark::kMillisecond);
