// The print job through the real windows: the printing window, what reaches the printer (a PDF
// file read back as text), the practice window afterwards, the clock and the failures.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include "gui/app/application.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/print/print_engine.h"
#include "gui/print/print_options_dialog.h"
#include "gui/print/printing_window.h"
#include "support/pdf_printers.h"
#include "support/practice_run.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/shapes.h"

using print::PrintingWindow;
using print::PrintOptionsDialog;
using testing_support::PdfPrinters;

namespace {

// Fixed time that every printing window and job is given, so each page header reads "(07-01-2010
// 14:05)" whenever the test runs.
const QDateTime job_time(QDate(2010, 7, 1), QTime(14, 5));

// Everything one print through the menu saw.
struct Seen {
    // Starts true so that a check for a stopped clock passes only if the options dialog handler
    // really ran and recorded false.
    bool clock_ran_in_options = true;
    bool clock_ran_in_printing = true;
    // The pointer states are recorded when the printing window appears; this_question expects both
    // to be the wait cursor at that point.
    bool main_busy_pointer = false;
    bool window_busy_pointer = false;
    int timer_interval = 0;
    int outcome_pages = 0;
    // Starts false and is set only when the printing window's finished signal fires, so a window
    // that never closes fails the check.
    bool clock_ran_when_closed = false;
    print::PrintRequest request;
};

}  // namespace

// Drives printing through the practice window's menu, the options dialog and the printing window,
// with PdfPrinters writing each printer's output as a PDF under a fresh temporary folder, then
// reads the pages back as text and checks the clock, pointer, position and messages afterwards.
class TestPrintEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::PracticeRun> run_;
    // The failures test changes names and broken on this State after it has been handed to the
    // application; it relies on the printer list reading the same State at print time.
    std::shared_ptr<PdfPrinters::State> printers_;
    // Recreated by init() for every test, so output files from one test never satisfy another's
    // checks.
    std::unique_ptr<QTemporaryDir> out_;

    // The printer list is installed before choose() opens the subject; "office" is the default,
    // and "home" is the alternative that this_subject picks.
    void start(int questions, const QString& subject = data::table::law, bool random_order = false) {
        run_ = std::make_unique<testing_support::PracticeRun>(testing_support::sample_bank(questions));
        printers_ = std::make_shared<PdfPrinters::State>();
        printers_->names = {"office", "home"};
        printers_->default_name = "office";
        printers_->folder = out_->path();
        run_->application.set_printer_list(std::make_unique<PdfPrinters>(printers_));
        run_->choose(subject, random_order);
    }

    // Chooses "this question" or "this subject", the answers box, and 印刷, through the menu.
    Seen print_from_menu(bool whole_set, bool answers, const QString& printer = "office") {
        // The handlers below write into this local by reference; it is filled only because the
        // whole print, with both windows, runs and closes before trigger() at the end returns.
        Seen seen;
        // Each connection is kept behind a shared pointer so the handler that owns it can
        // disconnect itself on its first call.
        auto options = std::make_shared<QMetaObject::Connection>();
        auto printing = std::make_shared<QMetaObject::Connection>();
        *options = connect(&run_->application, &app::Application::print_options_shown, this,
                           [=, this, &seen](PrintOptionsDialog* dialog) {
                               disconnect(*options);
                               // Deferred with the dialog as context, so the clicks happen once
                               // the dialog is showing and processing events, not inside the
                               // signal.
                               QTimer::singleShot(0, dialog, [=, this, &seen] {
                                   seen.clock_ran_in_options = run_->main()->timer[0].isActive();
                                   // Index 0 is "this question" and 1 is "this subject"; each has
                                   // its own answers box at the same index.
                                   dialog->Option1[whole_set ? 1 : 0]->click();
                                   dialog->Check1[whole_set ? 1 : 0]->setChecked(answers);
                                   dialog->cmb->setCurrentText(printer);
                                   dialog->cmd[1]->click();
                               });
                           });
        *printing = connect(&run_->application, &app::Application::printing_shown, this,
                            [=, this, &seen](PrintingWindow* window) {
                                disconnect(*printing);
                                window->now = [] { return job_time; };
                                // Read before the next line sets the interval to 0, so
                                // this_question can still check the window's own 1000 ms.
                                seen.timer_interval = window->Timer->interval();
                                seen.request = window->request();
                                seen.clock_ran_in_printing = run_->main()->timer[0].isActive();
                                seen.main_busy_pointer = run_->main()->cursor().shape() == Qt::WaitCursor;
                                seen.window_busy_pointer = window->cursor().shape() == Qt::WaitCursor;
                                window->Timer->setInterval(0);  // no need to wait a second in a test
                                // The outcome and the clock are read when the window closes, after
                                // the job has run and the practice window has been resumed.
                                connect(window, &QDialog::finished, this, [=, this, &seen] {
                                    seen.outcome_pages = window->outcome().pages;
                                    seen.clock_ran_when_closed = run_->main()->timer[0].isActive();
                                });
                            });
        run_->main()->menu_print->trigger();
        return seen;
    }

    // The pages as text, every run of blanks made one: pdftotext does not keep their number
    // (the exact texts are checked without a printer).
    QStringList printed(const QString& printer = "office") const {
        // Reads the PDF that PdfPrinters wrote for that printer; it returns one string per page.
        QStringList pages = testing_support::pdf_pages(PdfPrinters::output(*printers_, printer));
        for (QString& page : pages) {
            page = page.simplified();
        }
        return pages;
    }
    // Expected texts go through the same simplification as the pages: "page 1  (07-01-2010
    // 14:05)" becomes "page 1 (07-01-2010 14:05)".
    static QString blanks(const QString& text) { return text.simplified(); }

private slots:
    void initTestCase() { ui::install_font_substitutions(); }
    void init() {
        out_ = std::make_unique<QTemporaryDir>();
        QVERIFY(out_->isValid());
    }
    // Resetting the run closes its windows between tests; printers_ is replaced by the next
    // start().
    void cleanup() { run_.reset(); }

    // The one question on screen, with or without its answer, and the practice window left
    // on it with its clock going again.
    void this_question_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("without answers") << false;
        QTest::newRow("with answers") << true;
    }
    void this_question() {
        QFETCH(bool, answers);
        start(5);
        run_->answer_right();
        run_->answer_right();
        // Two right answers move from question 1 to question 3, the one that gets printed.
        QCOMPARE(run_->shown_number(), 3);
        const Seen seen = print_from_menu(false, answers);
        // Print mode 1 is a question without its answer, 2 is with it.
        QCOMPARE(seen.request.print_mode, answers ? 2 : 1);
        QCOMPARE(seen.request.subject, run_->session.current_subject);
        QCOMPARE(seen.request.questions, run_->session.question_rs.get());
        // The practice clock must be stopped both while the options dialog is open and while the
        // printing window waits.
        QVERIFY(!seen.clock_ran_in_options);
        QVERIFY(!seen.clock_ran_in_printing);
        QVERIFY(seen.clock_ran_when_closed);
        QVERIFY(seen.main_busy_pointer);
        QVERIFY(seen.window_busy_pointer);
        QCOMPARE(seen.timer_interval, 1000);
        // One question always fits on one page.
        QCOMPARE(seen.outcome_pages, 1);
        QVERIFY(run_->main()->timer[0].isActive());
        QCOMPARE(run_->main()->cursor().shape(), Qt::ArrowCursor);

        const QStringList pages = printed();
        QCOMPARE(pages.size(), 1);
        const QString& page = pages[0];
        QVERIFY2(page.contains(blanks("Soranote  -  航空法規  -  page 1  (07-01-2010  14:05)")),
                 qPrintable(page));
        QVERIFY(page.contains("【問題3】 問題 3"));
        for (int k = 1; k <= 5; ++k) {
            QVERIFY(page.contains(QString("%1. 選択肢 3-%1").arg(k)));
        }
        QVERIFY(!page.contains("問題 2") && !page.contains("問題 4"));
        // The example number is 100 plus the question number and the answer is 1 + n % 5, so
        // question 3 gives 103 and 4.
        QCOMPARE(page.contains(blanks("（例題番号：103　正解：4）")), answers);
        QVERIFY(run_->messages.shown().isEmpty());

        // The practice window goes on from the question it showed.
        QCOMPARE(run_->session.question_rs->value(data::field::number).toInt(), 3);
        // The print must not move the practice window: it stays on question 3, and the next right
        // answer goes to 4.
        QCOMPARE(run_->shown_number(), 3);
        run_->answer_right();
        QCOMPARE(run_->shown_number(), 4);
    }

    // Every question of the set in number order over several pages, each page with its
    // header, and the practice window back on its question.
    void this_subject_data() {
        // The random-order row prints without answers, so the answer count check expects zero
        // there.
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("random_order");
        QTest::newRow("number order, answers") << true << false;
        QTest::newRow("random order") << false << true;
    }
    void this_subject() {
        QFETCH(bool, answers);
        QFETCH(bool, random_order);
        // Sixty questions are enough to spill over several pages.
        const int count = 60;
        start(count, data::table::meteorology, random_order);
        run_->answer_right();
        const int shown = run_->shown_number();
        const Seen seen = print_from_menu(true, answers, "home");
        // Only the chosen printer is opened, not the default "office".
        QCOMPARE(printers_->opened, QStringList{"home"});
        const QStringList pages = printed("home");
        QVERIFY(pages.size() > 1);
        QCOMPARE(seen.outcome_pages, pages.size());
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(blanks(
                         QString("Soranote  -  航空気象  -  page %1  (07-01-2010  14:05)").arg(p + 1))),
                     qPrintable(pages[p]));
        }
        // Even when practice runs in random order, the print lists 1 to 60 in number order.
        QCOMPARE(testing_support::printed_question_numbers(pages), testing_support::one_to(count));
        // Pages are joined with form feeds so that a text split across a page boundary cannot be
        // counted as one occurrence.
        const QString all = pages.join('\f');
        QCOMPARE(all.count("（例題番号："), answers ? count : 0);
        if (answers) {
            // Question 60 gives 100 + 60 = 160 and 1 + 60 % 5 = 1.
            QVERIFY(all.contains(blanks("（例題番号：160　正解：1）")));
        }
        QCOMPARE(run_->shown_number(), shown);
        QCOMPARE(run_->session.question_rs->value(data::field::number).toInt(), shown);
        QVERIFY(run_->main()->timer[0].isActive());
        // The pass goes on: the next right answer moves to a question not seen yet.
        run_->answer_right();
        QVERIFY(run_->shown_number() != shown);
    }

    // The window is built directly rather than through the menu: mode 1, the current subject and
    // question, the application's printers, and a resume callback that only records that it ran.
    void the_printing_window() {
        start(3);
        bool resumed = false;
        PrintingWindow window({run_->session.question_rs.get(), run_->session.current_subject, 1},
                              run_->application.printers(), run_->main(),
                              [&] { resumed = true; });
        window.now = [] { return job_time; };
        window.show();
        QCOMPARE(window.objectName(), QString("printing"));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.size(), QSize(123, 42));
        QCOMPARE(window.lbl->text(), QString("印 刷 中"));
        QVERIFY(window.lbl->font().bold());
        QCOMPARE(window.lbl->font().pointSizeF(), 11.25);
        QCOMPARE(window.lbl->geometry(), window.rect());
        QCOMPARE(window.Shape->geometry(), window.rect());
        QCOMPARE(window.palette().color(QPalette::Window), QColor(192, 192, 255));
        QCOMPARE(window.Timer->interval(), 1000);
        // Before the job has run, neither Escape nor closing ends the window.
        QTest::keyClick(&window, Qt::Key_Escape);
        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(!resumed);
        QVERIFY(!window.print_done());
        // The interval is left at 1000 here, so the five-second timeout leaves room for the job to
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);  // the job runs a second later
        QVERIFY(window.print_done());
        QVERIFY(resumed);
        QCOMPARE(printed().size(), 1);
    }

    // Failures are reported, and the window still closes, the clock still goes on and the
    // practice window still shows its question.
    void failures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // Each expected message is compared exactly, trailing spaces included.
        QTest::newRow("printer will not start") << "broken"
                                                << "プリンター「office」で印刷を開始できませんでした  ";
        QTest::newRow("printer gone") << "gone"
                                      << "プリンター「office」が見つかりません  ";
        QTest::newRow("no current question") << "eof"
                                             << "印刷する問題がありません  ";
        QTest::newRow("no printer left") << "none"
                                         << "利用可能なプリンターがありません  ";
        QTest::newRow("例題番号 not a number")
            << "example" << "問題 2 の例題番号「第2問」が数値ではないため、印刷を中止しました  ";
    }
    // Each row breaks one thing and checks that the job ends with no pages, one message titled "
    // Soranote", no output for "office", the clock running again and question 2 still shown.
    void failures() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        start(4);
        run_->answer_right();
        if (failure == "broken") {
            printers_->broken = {"office"};
        }
        bool gone = failure == "gone";
        bool eof = failure == "eof";
        bool none = failure == "none";
        if (failure == "example") {
            // Question 2 is current; its example number is made non-numeric, and that row prints
            // with answers.
            run_->session.question_rs->set_value(data::field::example_number, "第2問");
            run_->session.question_rs->update();
        }
        // The printer disappears, or the set loses its position, while the options are open.
        connect(&run_->application, &app::Application::printing_shown, this, [&](PrintingWindow*) {
            if (gone) {
                printers_->names = {"home"};
            }
            if (none) {
                printers_->names.clear();
            }
            if (eof) {
                // Moving past the last record leaves the set with no current question.
                run_->session.question_rs->move_last();
                run_->session.question_rs->move_next();
            }
        });
        const Seen seen = print_from_menu(false, failure == "example");
        QVERIFY(seen.clock_ran_when_closed);
        QCOMPARE(seen.outcome_pages, 0);
        QCOMPARE(run_->messages.shown().size(), 1);
        QCOMPARE(run_->messages.shown()[0].text, message);
        QCOMPARE(run_->messages.shown()[0].title, QString(" Soranote"));
        QVERIFY(!QFile::exists(PdfPrinters::output(*printers_, "office")));
        QVERIFY(run_->main()->timer[0].isActive());
        QCOMPARE(run_->main()->cursor().shape(), Qt::ArrowCursor);
        // After the eof row the set was moved on purpose, so only the other rows check its
        // position.
        if (!eof) {
            QCOMPARE(run_->session.question_rs->value(data::field::number).toInt(), 2);
        }
        QCOMPARE(run_->shown_number(), 2);
    }

    // Nothing is left behind in the program folder.
    void no_working_files() {
        start(3);
        // Hidden files are listed as well, so a leftover temporary file of either kind makes the
        // lists differ.
        const QStringList before = QDir(run_->folder.path()).entryList(QDir::Files | QDir::Hidden);
        print_from_menu(true, true);
        QCOMPARE(QDir(run_->folder.path()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(printed().size(), 1);
    }

    // On the printer's own fonts (Latin text with kerning pairs, full- and half-width
    // characters, both typefaces), a line breaks after the first character that takes it past
    // the limit as the printer measures the whole line: the characters' widths measured alone
    // only say where to look.
    void lines_break_on_the_printers_measure() {
        // Forwards to the printer and keeps the body's lines and their fonts.
        struct Recording : print::PrintSurface {
            // Every measurement is forwarded to the real printer surface, so the job breaks lines
            // on the same widths the PDF uses.
            print::PainterSurface& printer;
            QList<QPair<QString, print::PrintFont>> lines;
            QList<double> xs;
            explicit Recording(print::PainterSurface& p) : printer(p) {}
            double page_width() const override { return printer.page_width(); }
            double page_height() const override { return printer.page_height(); }
            double text_width(const QString& t, const print::PrintFont& f) override { return printer.text_width(t, f); }
            double character_width(char32_t c, const print::PrintFont& f) override {
                return printer.character_width(c, f);
            }
            double line_height(const print::PrintFont& f) override { return printer.line_height(f); }
            void draw_text(double x, double y, const QString& t, const print::PrintFont& f) override {
                // Header lines start with this text and are left out, so only body lines are
                // checked.
                if (!t.startsWith("Soranote  -  ")) {
                    lines.append({t, f});
                    xs.append(x);
                }
                printer.draw_text(x, y, t, f);
            }
            void new_page() override { printer.new_page(); }
        };
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(QDir(out_->path()).filePath("kerning.pdf"));
        // The printer gets the program's own setup, so the page width and fonts are those of a
        // real print.
        print::set_up_printer(qprinter);
        print::PainterSurface printer(qprinter);
        Recording surface(printer);
        // The job is run without a printing window: one header, then the questions one by one.
        print::PrintJob job(surface, "航空法規", [] { return job_time; });
        job.print_header();
        const QString latin = "AVA To Wa Yo fi fl ff LT AW VOR/DME ILS QNH FL350 250 kt 3,000 ft ";
        const QStringList texts{latin.repeated(4), "進入復行AV" + latin.repeated(3) + "高度計規正値",
                                "Ｔｏ　ＡＶ１２３ " + latin.repeated(2) + "揚力と抗力と推力", QString("W.V.A.Y.").repeated(30)};
        for (int n = 0; n < texts.size(); ++n) {
            print::PrintQuestion q;
            q.number = n + 1;
            q.question = texts[n];
            for (int k = 0; k < 4; ++k) {
                // Each question's four choices are the other texts in turn: question 1 gets texts
                // 1, 2, 3 and 0.
                q.choices[size_t(k)] = texts[(n + k + 1) % texts.size()];
            }
            // Odd questions use the fixed-pitch typeface, so both typefaces are measured.
            q.fixed_pitch = n % 2 == 1;
            job.print_question(q, false);
        }
        printer.finish();
        const double limit = print::geometry::width_limit(printer.page_width());
        int blocks = 0;
        for (int i = 0; i < surface.lines.size(); ++i) {
            const auto& [line, font] = surface.lines[i];
            // The test counts any line drawn at x 800 or 1300 as the start of a new question or
            // choice block; other x values are taken as wrapped lines.
            const bool first_of_block = surface.xs[i] == 800 || surface.xs[i] == 1300;
            blocks += first_of_block ? 1 : 0;
            const bool last_of_block = i + 1 == surface.lines.size() || surface.xs[i + 1] == 800 ||
                                       surface.xs[i + 1] == 1300;
            // Without its last character every line fits within the limit, so no line goes on past
            // the first character that crosses it.
            QVERIFY2(line.size() == 1 || printer.text_width(line.chopped(1), font) <= limit, qPrintable(line));
            if (!last_of_block) {
                // Every line that is not the last of its block goes over the limit as a whole, so
                // a line never breaks early.
                QVERIFY2(printer.text_width(line, font) > limit, qPrintable(line));
            }
        }
        // Four questions, each with a question and four choices, make 20 blocks.
        QCOMPARE(blocks, 4 * 5);
        // More than two lines per block on average shows the texts really wrapped.
        QVERIFY(surface.lines.size() > 2 * blocks);
    }
};

// Expands to a main that builds the application these widget tests need and runs every private
// slot as a test.
QTEST_MAIN(TestPrintEngine)
#include "test_print_engine.moc"
