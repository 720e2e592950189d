// Printing through a real CUPS scheduler, started by the test in a temporary folder: the program
// finds the queues through Qt as it does on a desktop, the job goes through the scheduler and its
// pdftopdf filter into a PDF file, and that file is read back with pdftotext. Queues that do not
// take the job must bring a message, not a silent nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QtTest>

#include "gui/app/application.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/print/print_options_dialog.h"
#include "gui/print/printing_window.h"
#include "support/cups_scheduler.h"
#include "support/pdf_printers.h"
#include "support/practice_run.h"
#include "gui/widgets/fonts.h"

using print::PrintingWindow;
using print::PrintOptionsDialog;
using testing_support::CupsScheduler;

namespace {

// What one print through the menu left behind.
struct Printed {
    bool listed = false;  // the queue was among the printers the dialog offered
    print::JobOutcome outcome;
    bool clock_ran_when_closed = false;
};

}  // namespace

class TestPrintCups : public QObject {
    Q_OBJECT

    std::unique_ptr<CupsScheduler> cups_;
    std::unique_ptr<testing_support::PracticeRun> run_;

    void start(int questions) {
        // The program's own printer list: whatever the scheduler of CUPS_SERVER offers.
        run_ = std::make_unique<testing_support::PracticeRun>(testing_support::sample_bank(questions));
        run_->choose(data::table::law);
    }

    Printed print_from_menu(const QString& queue, bool whole_set, bool answers) {
        Printed seen;
        auto options = std::make_shared<QMetaObject::Connection>();
        auto printing = std::make_shared<QMetaObject::Connection>();
        *options = connect(&run_->application, &app::Application::print_options_shown, this,
                           [=, &seen](PrintOptionsDialog* dialog) {
                               disconnect(*options);
                               QTimer::singleShot(0, dialog, [=, &seen] {
                                   seen.listed = dialog->cmb->findText(queue) >= 0;
                                   dialog->Option1[whole_set ? 1 : 0]->click();
                                   dialog->Check1[whole_set ? 1 : 0]->setChecked(answers);
                                   dialog->cmb->setCurrentText(queue);
                                   dialog->cmd[1]->click();
                               });
                           });
        *printing = connect(&run_->application, &app::Application::printing_shown, this,
                            [=, this, &seen](PrintingWindow* window) {
                                disconnect(*printing);
                                window->Timer->setInterval(0);
                                connect(window, &QDialog::finished, this, [=, this, &seen] {
                                    seen.outcome = window->outcome();
                                    seen.clock_ran_when_closed = run_->main()->timer[0].isActive();
                                });
                            });
        run_->main()->menu_print->trigger();
        return seen;
    }

private slots:
    void initTestCase() {
        ui::install_font_substitutions();
        if (CupsScheduler::cupsd_path().isEmpty()) {
            QSKIP("cupsd is not installed (Debian package cups-daemon), so there is no scheduler to print through");
        }
        cups_ = std::make_unique<CupsScheduler>();
        QVERIFY2(cups_->running(), qPrintable(cups_->error()));
    }
    void cleanup() { run_.reset(); }
    void cleanupTestCase() { cups_.reset(); }

    // A whole subject with its answers reaches the queue's file, readable, page by page.
    void prints_a_subject_with_answers() {
        const QString queue = "soranote_pdf";
        QVERIFY2(cups_->add_pdf_queue(queue), qPrintable(cups_->error()));
        const int count = 40;
        start(count);
        run_->answer_right();
        const int shown = run_->shown_number();

        const Printed seen = print_from_menu(queue, true, true);
        QVERIFY(seen.listed);
        QVERIFY2(seen.outcome.printed, qPrintable(seen.outcome.message));
        QVERIFY(run_->messages.shown().isEmpty());
        QVERIFY(seen.clock_ran_when_closed);
        QVERIFY2(cups_->wait_until_idle(queue), qPrintable(cups_->log()));
        // The job the program found is the one the scheduler printed.
        QCOMPARE(cups_->jobs(queue, "completed"), QStringList{queue + '-' + QString::number(seen.outcome.job_id)});

        QVERIFY2(QFile::exists(cups_->output(queue)), qPrintable(cups_->log()));
        QStringList pages = testing_support::pdf_pages(cups_->output(queue));
        QVERIFY(pages.size() > 1);
        QCOMPARE(seen.outcome.pages, pages.size());
        static const QRegularExpression header(
            QStringLiteral("^Soranote - 航空法規 - page (\\d+) \\(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d\\)$"));
        for (int p = 0; p < pages.size(); ++p) {
            // The header is the first line of every page.
            const auto h = header.match(pages[p].trimmed().section('\n', 0, 0).simplified());
            QVERIFY2(h.hasMatch(), qPrintable(pages[p]));
            QCOMPARE(h.captured(1).toInt(), p + 1);
            pages[p] = pages[p].simplified();
        }
        QCOMPARE(testing_support::printed_question_numbers(pages), testing_support::one_to(count));
        const QString all = pages.join('\n').simplified();
        for (int n = 1; n <= count; ++n) {
            for (int k = 1; k <= 5; ++k) {
                QVERIFY2(all.contains(QString("%1. 選択肢 %2-%1").arg(k).arg(n)), qPrintable(all));
            }
            QVERIFY2(all.contains(QString("（例題番号：%1　正解：%2）").arg(100 + n).arg(1 + n % 5).simplified()),
                     qPrintable(all));
        }
        // The practice window goes on from its question.
        QCOMPARE(run_->shown_number(), shown);
        QVERIFY(run_->main()->timer[0].isActive());
    }

    // A job that stops on its data (a 例題番号 that is not a number, late in the subject) sends
    // nothing to the queue, not the pages made so far.
    void a_job_stopped_on_its_data_sends_nothing() {
        const QString queue = "soranote_stopped";
        QVERIFY2(cups_->add_pdf_queue(queue), qPrintable(cups_->error()));
        auto bank = testing_support::sample_bank(30);
        for (data::BankSubject& subject : bank) {
            subject.questions[27].example_number = "例28";
        }
        run_ = std::make_unique<testing_support::PracticeRun>(bank);
        run_->choose(data::table::law);

        const Printed seen = print_from_menu(queue, true, true);
        QVERIFY(!seen.outcome.printed);
        QCOMPARE(run_->messages.shown().size(), 1);
        QCOMPARE(run_->messages.shown()[0].text,
                 QString("問題 28 の例題番号「例28」が数値ではないため、印刷を中止しました  "));
        QVERIFY2(cups_->wait_until_idle(queue), qPrintable(cups_->log()));
        QCOMPARE(cups_->jobs(queue, "all"), QStringList());
        QVERIFY(!QFile::exists(cups_->output(queue)));
        QVERIFY(seen.clock_ran_when_closed);
    }

    // A queue that has been told to reject jobs: nothing is sent, and the user is told so,
    // with the reason the queue gives.
    void a_rejecting_queue_is_reported() {
        const QString queue = "soranote_rejecting";
        QVERIFY2(cups_->add_pdf_queue(queue), qPrintable(cups_->error()));
        QVERIFY2(cups_->run("cupsreject", {"-r", "用紙切れ", queue}), qPrintable(cups_->error()));
        start(3);
        run_->answer_right();

        const Printed seen = print_from_menu(queue, false, true);
        QVERIFY(seen.listed);
        QVERIFY(!seen.outcome.printed);
        QCOMPARE(run_->messages.shown().size(), 1);
        QCOMPARE(run_->messages.shown()[0].text,
                 QString("プリンター「soranote_rejecting」が印刷を受け付けていないため、印刷できませんでした\n"
                         "（用紙切れ）  "));
        QCOMPARE(run_->messages.shown()[0].title, QString(" Soranote"));
        QVERIFY(cups_->jobs(queue, "all").isEmpty());
        QVERIFY(!QFile::exists(cups_->output(queue)));
        QVERIFY(seen.clock_ran_when_closed);
        QCOMPARE(run_->shown_number(), 2);
    }

    // A stopped (disabled) queue takes the job and keeps it: the user is told that it waits,
    // with the reason the queue gives, and it prints once the queue is started again.
    void a_stopped_queue_says_the_job_waits() {
        const QString queue = "soranote_paused";
        QVERIFY2(cups_->add_pdf_queue(queue), qPrintable(cups_->error()));
        QVERIFY2(cups_->run("cupsdisable", {"-r", "点検中", queue}), qPrintable(cups_->error()));
        start(3);

        const Printed seen = print_from_menu(queue, false, false);
        QVERIFY(seen.listed);
        QVERIFY(seen.outcome.printed);
        QCOMPARE(run_->messages.shown().size(), 1);
        QCOMPARE(run_->messages.shown()[0].text,
                 QString("プリンター「soranote_paused」は停止しています。印刷は、プリンターが再開されるまで待機します\n"
                         "（点検中）  "));
        QCOMPARE(run_->messages.shown()[0].title, QString(" Soranote"));
        QVERIFY(seen.clock_ran_when_closed);
        const QString job = queue + '-' + QString::number(seen.outcome.job_id);
        QCOMPARE(cups_->jobs(queue, "not-completed"), QStringList{job});
        QVERIFY(!QFile::exists(cups_->output(queue)));

        QVERIFY2(cups_->run("cupsenable", {queue}), qPrintable(cups_->error()));
        QVERIFY2(cups_->wait_until_idle(queue), qPrintable(cups_->log()));
        QCOMPARE(cups_->jobs(queue, "completed"), QStringList{job});
        QVERIFY2(QFile::exists(cups_->output(queue)), qPrintable(cups_->log()));
    }

    // A queue that takes jobs in general but refuses this one (its quota is used up): the
    // refusal is noticed after sending.
    void a_job_refused_on_sending_is_reported() {
        const QString queue = "soranote_quota";
        QVERIFY2(cups_->add_pdf_queue(queue, {"job-quota-period=604800", "job-k-limit=1"}),
                 qPrintable(cups_->error()));
        // One job of someone else's uses up the quota.
        QTemporaryFile text;
        QVERIFY(text.open());
        text.write("quota\n");
        text.close();
        QVERIFY2(cups_->run("lp", {"-d", queue, text.fileName()}), qPrintable(cups_->error()));
        QVERIFY2(cups_->wait_until_idle(queue), qPrintable(cups_->log()));
        QCOMPARE(cups_->jobs(queue, "all").size(), 1);
        start(3);

        const Printed seen = print_from_menu(queue, false, false);
        QVERIFY(seen.listed);
        QVERIFY(!seen.outcome.printed);
        QCOMPARE(run_->messages.shown().size(), 1);
        const QString text_shown = run_->messages.shown()[0].text;
        static const QRegularExpression refused(QStringLiteral(
            "^プリンター「soranote_quota」が印刷を受け付けなかったため、印刷できませんでした\n（.+）  $"));
        QVERIFY2(refused.match(text_shown).hasMatch(), qPrintable(text_shown));
        QCOMPARE(cups_->jobs(queue, "all").size(), 1);
        QVERIFY(seen.clock_ran_when_closed);
        QCOMPARE(run_->shown_number(), 1);
    }
};

QTEST_MAIN(TestPrintCups)
#include "test_print_cups.moc"
