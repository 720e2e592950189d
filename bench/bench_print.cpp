// Printing speed: laying out and printing a whole subject to a PDF file, for the bundled bank
// and for a subject of 2,000 questions; and the layout alone (measuring and line breaking).
//
// A job of 1,000 questions with their answers, as the trainee prints a subject: the whole of
// run_print_job (the data check, layout, drawing on the printer, the PDF Qt makes of it) in the
// CPU time of this process, for two question sets: the bundled 航空法規 questions (with their
// explanations and sources) repeated to 1,000, and 1,000 made-up questions of the synthetic bank.
// Each goes to a PDF file, and to a queue of a CUPS scheduler of the bench's own (the path of a
// real print: Qt's CUPS engine writes the PDF and hands it to the queue, which spools it; the
// scheduler and its filters are other processes and are not counted). The first repetition of
// each pays for loading the printer's fonts, as the first print of a run does.
//
//   build/bench/bench_print --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   build/bench/bench_print --benchmark_filter=1000 --benchmark_repetitions=5
//   build/bench/bench_print --pdf-out=DIR   also leaves the printouts in DIR, to look at
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <map>

#include "core/data/question_bank.h"
#include "core/data/schema.h"
#include "gui/print/print_engine.h"
#include "core/print/print_job.h"
#include "gui/print/printers.h"
#include "gui/widgets/fonts.h"
#include "support/cups_scheduler.h"
#include "support/open_program.h"
#include "tools/bank_generator/synthetic_bank.h"

using namespace testing_support;

namespace {

QString pdf_out;  // where the printouts are kept, when asked for

const QDateTime bench_time(QDate(2010, 7, 1), QTime(14, 5));

// The bundled subject with the most text, or 2,000 questions made by repeating the bundled
// ones of that subject.
std::vector<data::BankSubject> bench_bank(int questions) {
    std::vector<data::BankSubject> bank = data::read_bank(SORANOTE_BANK_DIR);
    for (auto& s : bank) {
        if (s.table_name != data::table::law || questions == 0) {
            continue;
        }
        const auto originals = s.questions;
        s.questions.clear();
        for (int n = 1; n <= questions; ++n) {
            data::BankQuestion q = originals[size_t(n - 1) % originals.size()];
            q.number = n;
            s.questions.push_back(q);
        }
    }
    return bank;
}

void print_subject(benchmark::State& state, int questions) {
    OpenProgram program(bench_bank(questions));
    const std::unique_ptr<data::Recordset> law =
        data::open_recordset(*program.context.db_connection, data::table::law);
    const print::PrintRequest request{law.get(), data::table::law, 4};
    QTemporaryDir out;
    const QString file =
        QDir(pdf_out.isEmpty() ? out.path() : pdf_out).filePath(QString("print_%1.pdf").arg(questions));
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const print::JobOutcome outcome = print::run_print_job(request, printer, "pdf", [] { return bench_time; });
        if (!outcome.printed) {
            state.SkipWithError("the job failed");
            break;
        }
        pages = outcome.pages;
    }
    state.counters["questions"] = double(law->record_count());
    state.counters["pages"] = double(pages);
    state.counters["pdf_kib"] = double(QFile(file).size()) / 1024;
}

// Measures on the printer as the real job does, but draws nothing.
class MeasureOnly : public print::PrintSurface {
public:
    explicit MeasureOnly(QPrinter& printer) : printer_(printer) {
        print::set_up_printer(printer_);
        px_ = printer_.resolution() / 1440.0;
        const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
        width_ = area.width() / px_;
        height_ = area.height() / px_;
    }
    double page_width() const override { return width_; }
    double page_height() const override { return height_; }
    double text_width(const QString& text, const print::PrintFont& font) override {
        return metrics(font).horizontalAdvance(text) / px_;
    }
    double line_height(const print::PrintFont& font) override { return metrics(font).lineSpacing() / px_; }
    void draw_text(double, double, const QString&, const print::PrintFont&) override { ++lines; }
    void new_page() override {}
    int lines = 0;

private:
    const QFontMetricsF& metrics(const print::PrintFont& font) {
        const auto key = std::make_pair(font.name, font.size);
        auto it = metrics_.find(key);
        if (it == metrics_.end()) {
            QFont f(font.name);
            f.setPointSizeF(font.size);
            it = metrics_.emplace(key, QFontMetricsF(f, &printer_)).first;
        }
        return it->second;
    }
    std::map<std::pair<QString, double>, QFontMetricsF> metrics_;
    QPrinter& printer_;
    double px_ = 1, width_ = 0, height_ = 0;
};

void BM_layout_2000_questions(benchmark::State& state) {
    OpenProgram program(bench_bank(2000));
    auto rs = data::open_recordset(*program.context.db_connection, data::table::law);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int lines = 0;
    for (auto _ : state) {
        MeasureOnly surface(printer);
        print::print_question_set(*rs, 4, data::table::law, surface, [] { return bench_time; });
        lines = surface.lines;
    }
    state.counters["lines"] = double(lines);
}

// The 1,000-question subject of a case: the bundled questions repeated, or made-up ones.
std::vector<data::BankSubject> thousand_questions(bool synthetic) {
    if (!synthetic) {
        return bench_bank(1000);
    }
    tools::SyntheticBankOptions options;
    options.questions_per_subject = 1000;
    options.figure_share = 0;
    return tools::synthetic_bank(options);
}

std::unique_ptr<CupsScheduler> scheduler;  // started by the first job that prints to a queue

// range(0): 0 the bundled questions, 1 made-up ones; range(1): 0 a PDF file, 1 a CUPS queue.
void BM_print_1000_questions(benchmark::State& state) {
    const bool synthetic = state.range(0) == 1;
    const bool to_queue = state.range(1) == 1;
    const QString queue = "bench_pdf";
    if (to_queue && !scheduler) {
        if (CupsScheduler::cupsd_path().isEmpty()) {
            state.SkipWithError("cupsd is not installed");
            return;
        }
        scheduler = std::make_unique<CupsScheduler>();
        if (!scheduler->running() || !scheduler->add_pdf_queue(queue)) {
            state.SkipWithError(qPrintable("no CUPS scheduler: " + scheduler->error()));
            return;
        }
    }
    OpenProgram program(thousand_questions(synthetic));
    const std::unique_ptr<data::Recordset> law =
        data::open_recordset(*program.context.db_connection, data::table::law);
    const print::PrintRequest request{law.get(), data::table::law, 4};
    const std::unique_ptr<print::PrinterList> printers = print::make_system_printers();
    QTemporaryDir out;
    const QString file = QDir(pdf_out.isEmpty() ? out.path() : pdf_out)
                             .filePath(QString("print_1000_%1.pdf").arg(synthetic ? "synthetic" : "bundled"));
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<QPrinter> printer;
        std::unique_ptr<print::JobCheck> check;
        if (to_queue) {
            printer = printers->open(queue);
            check = printers->job_check(queue);
        } else {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
        }
        const print::JobOutcome outcome =
            print::run_print_job(request, *printer, queue, [] { return bench_time; }, check.get());
        if (!outcome.printed) {
            state.SkipWithError(qPrintable("the job failed: " + outcome.message));
            break;
        }
        pages = outcome.pages;
        if (to_queue) {
            state.PauseTiming();  // the queue's filters run in other processes: let them finish
            scheduler->wait_until_idle(queue);
            state.ResumeTiming();
        }
    }
    state.counters["pages"] = double(pages);
}

void BM_print_bundled_subject(benchmark::State& state) {
    print_subject(state, 0);
}
void BM_print_2000_questions(benchmark::State& state) {
    print_subject(state, 2000);
}

}  // namespace

BENCHMARK(BM_print_bundled_subject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_2000_questions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_layout_2000_questions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_print_1000_questions)
    ->ArgNames({"synthetic", "cups"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    ui::install_font_substitutions();
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith("--pdf-out=")) {
            pdf_out = a.mid(10);
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scheduler.reset();
    return 0;
}
