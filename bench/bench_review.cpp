// The review and the readiness on the largest bank: 5 × 30,000 made-up questions and a record of
// 1,000,000 answers spread over a year.
//
//   replaying the record          every subject's answers read and replayed, the forecasts made
//   opening 学習記録              the window made and painted once on that record
//   starting a 復習 pass          menu item → first due question shown, on a 30,000-question subject
//
//   build/bench/bench_review --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/app/open_database.h"
#include "core/app/program_config.h"
#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/study/readiness.h"
#include "core/study/record_summary.h"
#include "core/study/study_record.h"
#include "core/study/review_schedule.h"
#include "gui/practice/practice_window.h"
#include "gui/study/study_window.h"
#include "support/practice_run.h"
#include "support/program_folder.h"
#include "tools/bank_generator/synthetic_bank.h"

using namespace testing_support;

namespace {

constexpr int record_rows = 1000000;
const QDateTime today(QDate(2026, 12, 13), QTime(12, 0));

// The bank with its record, built once per run.
struct RecordedBank {
    QTemporaryDir temp;
    QString database;

    RecordedBank() {
        QFile::copy(ProgramFolder(sample_bank(0)).file("soranote.ini"), temp.filePath("soranote.ini"));
        database = temp.filePath("kesp2010.dat");
        const QString password = *app::read_database_password(temp.filePath("soranote.ini"));
        data::build_question_database(database, password, tools::synthetic_bank({}));
        auto c = data::Connection::open(database, password);
        // A year of answers, in the order given: each subject a fifth, a third wrong, a few
        // skipped, on questions drawn at random.
        using namespace data::field;
        using data::quoted;
        const qint64 end = today.toSecsSinceEpoch();
        const qint64 start = end - 365LL * 86400;
        QStringList subjects;
        for (const QString& t : data::subject_tables_on_form()) {
            subjects << "'" + t + "'";
        }
        c->exec("insert into " + quoted(data::table::study_record) + " (" + quoted(question_id) + ", " +
                quoted(subject) + ", " + quoted(answered_at) + ", " + quoted(answered_day) + ", " + quoted(outcome) +
                ", " + quoted(seconds_spent) + ") with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
                QString::number(record_rows - 1) + ") select 1 + abs(random()) % 30000, case i % 5 when 0 then " +
                subjects[0] + " when 1 then " + subjects[1] + " when 2 then " + subjects[2] + " when 3 then " +
                subjects[3] + " else " + subjects[4] + " end, t, 2440588 + t / 86400, case when abs(random()) % 100 < 3 "
                "then 2 when abs(random()) % 100 < 33 then 1 else 0 end, 20 from (select i, " + QString::number(start) +
                " + i * " + QString::number((end - start) / record_rows) + " as t from n)");
    }
};

RecordedBank& recorded_bank() {
    static RecordedBank bank;
    return bank;
}

std::unique_ptr<PracticeRun> program_on_bank() {
    auto run = std::make_unique<PracticeRun>(sample_bank(0));
    run->context.close_database();
    QFile::remove(run->folder.database());
    QFile::copy(recorded_bank().database, run->folder.database());
    if (app::open_question_database(run->context) != app::OpenOutcome::opened) {
        return nullptr;
    }
    run->context.now = [] { return today; };
    return run;
}

void BM_replay_record(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    data::Connection& c = *run->context.db_connection;
    int answers = 0;
    for (auto _ : state) {
        answers = 0;
        for (const QString& subject : data::subject_tables_on_form()) {
            answers += study::assess(study::read_question_facts(c, subject), study::read_answers(c, subject), {20, 70},
                                     today.date().toJulianDay(), 30)
                           .answers;
        }
    }
    state.counters["answers"] = answers;
}

// The same through the replays kept in the file, after `added` answers given since they were
// kept (a pass of 20 questions, or none).
void BM_replay_record_kept(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    data::Connection& c = *run->context.db_connection;
    const study::MemoryModel model;
    const qint64 day = today.date().toJulianDay();
    for (const QString& subject : data::subject_tables_on_form()) {
        study::replay_record(c, subject, day, model);
    }
    const int added = int(state.range(0));
    qint64 at = today.toSecsSinceEpoch();
    int answers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < added; ++i) {
            study::add_answer(c, {1 + i, data::table::law, QDateTime::fromSecsSinceEpoch(++at), study::Outcome::right, 5});
        }
        state.ResumeTiming();
        answers = 0;
        for (const QString& subject : data::subject_tables_on_form()) {
            answers += study::assess(study::replay_record(c, subject, day, model), {20, 70}, day, 30).answers;
        }
    }
    state.counters["answers"] = answers;
}

void BM_open_study_window(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    run->choose(data::table::law);
    // The first opening replays each subject's whole record and keeps the replays; the ones
    // measured take them up.
    delete new study::StudyWindow(run->context, run->session.current_subject, today.date(), run->main());
    for (auto _ : state) {
        auto* window = new study::StudyWindow(run->context, run->session.current_subject, today.date(), run->main());
        window->show();
        QCoreApplication::processEvents();  // laid out and painted once
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}

void BM_start_review_pass(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    practice::PracticeWindow* main = run->choose(data::table::law);
    int due = 0;
    for (auto _ : state) {
        main->menu_review->trigger();
        QCoreApplication::processEvents();
        due = run->session.question_rs ? run->session.question_rs->record_count() : 0;
    }
    state.counters["due"] = due;
}

}  // namespace

// Where a reading of the five kept replays spends its time: 0 the kept replays taken up, 1 the
// chances of today, 2 the paper forecast (chances included), 3 the memories for the review
// counts, 4 writing a replay to bytes, 5 writing and reading it back.
void BM_readiness_parts(benchmark::State& state) {
    auto run = program_on_bank();
    if (!run) {
        state.SkipWithError("the database did not open");
        return;
    }
    data::Connection& c = *run->context.db_connection;
    const study::MemoryModel model;
    const qint64 day = today.date().toJulianDay();
    const int piece = int(state.range(0));
    static const char* const labels[] = {"kept replays taken up", "chances today", "paper forecast", "memories",
                                         "to bytes", "to bytes and back"};
    state.SetLabel(labels[piece]);
    std::vector<study::SubjectReplay> replays;
    for (const QString& subject : data::subject_tables_on_form()) {
        replays.push_back(study::replay_record(c, subject, day, model));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < replays.size(); ++i) {
            if (piece == 0) {
                benchmark::DoNotOptimize(study::replay_record(c, data::subject_tables_on_form()[i], day, model));
            } else if (piece == 1) {
                benchmark::DoNotOptimize(replays[i].chances_on(day));
            } else if (piece == 2) {
                benchmark::DoNotOptimize(study::forecast_paper(replays[i].chances_on(day), {20, 70}));
            } else if (piece == 3) {
                benchmark::DoNotOptimize(replays[i].memories());
            } else if (piece == 4) {
                benchmark::DoNotOptimize(replays[i].to_bytes());
            } else if (piece == 5) {
                benchmark::DoNotOptimize(study::SubjectReplay::from_bytes(replays[i].to_bytes(), model, day - 29));
            }
        }
    }
}
BENCHMARK(BM_readiness_parts)->Unit(benchmark::kMillisecond)->Iterations(5)->DenseRange(0, 5);
BENCHMARK(BM_replay_record)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_replay_record_kept)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(20);
BENCHMARK(BM_open_study_window)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_start_review_pass)->Unit(benchmark::kMillisecond)->Iterations(3);
