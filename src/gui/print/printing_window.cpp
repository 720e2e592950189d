#include "gui/print/printing_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include "gui/print/printers.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/shapes.h"
#include "gui/widgets/twips.h"

namespace print {

PrintingWindow::PrintingWindow(PrintRequest request, const PrinterSetup& printers, QWidget* main,
                               std::function<void()> resume_clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      request_(std::move(request)),
      printers_(printers),
      main_(main),
      resume_clock_(std::move(resume_clock)) {
    setObjectName("printing");
    setFixedSize(ui::twips(1845), ui::twips(630));
    ui::set_back_colour(this, QColor(192, 192, 255));
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);

    Shape = new ui::RectangleShape(this);
    Shape->setObjectName("Shape");
    Shape->setGeometry(rect());
    Shape->set_line_colour(highlight);

    lbl = new QLabel("印 刷 中", this);
    lbl->setObjectName("lbl");
    QFont font(ui::proportional_font);
    font.setPointSizeF(11.25);
    font.setBold(true);
    lbl->setFont(font);
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setGeometry(0, 0, width(), height());
    ui::set_text_colour(lbl, highlight);

    setCursor(Qt::WaitCursor);
    if (main_) {
        main_->setCursor(Qt::WaitCursor);
    }
    print_done_ = false;
    // The delay lets the window paint before the job holds up the interface.
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(job_delay_ms);
    connect(Timer, &QTimer::timeout, this, [this] { timer_tick(); });
    Timer->start();
}

void PrintingWindow::timer_tick() {
    Timer->stop();
    run_job();
    // The job ran to its end inside this tick; let the window catch up before it goes.
    QCoreApplication::processEvents();
    unsetCursor();
    if (main_) {
        main_->unsetCursor();
    }
    if (!outcome_.printed || !outcome_.message.isEmpty()) {
        ui::inform(this, outcome_.message);
    }
    close();
}

void PrintingWindow::run_job() {
    // Whatever happens, the window must be able to close afterwards.
    try {
        const QString name = printers_.current_printer();
        std::unique_ptr<QPrinter> printer = printers_.list().open(name);
        if (!printer) {
            outcome_.message = printers_.list().names().isEmpty() ? no_printer_text.trimmed() + "  "
                                                                   : "プリンター「" + name + "」が見つかりません  ";
        } else {
            const std::unique_ptr<JobCheck> check = printers_.list().job_check(name);
            outcome_ = run_print_job(request_, *printer, name, now, check.get());
        }
    } catch (const std::exception&) {
        outcome_ = JobOutcome{};
        outcome_.message = "印刷中にエラーが発生したため、印刷を中止しました  ";
    }
    print_done_ = true;
}

void PrintingWindow::done(int result) {
    // Neither Escape nor the window manager stops a job; the window closes by itself when the
    // job is done, and every way out lets the clock go on.
    if (!print_done_) {
        return;
    }
    if (!clock_resumed_) {
        clock_resumed_ = true;
        if (resume_clock_) {
            resume_clock_();
        }
    }
    QDialog::done(result);
}

void PrintingWindow::closeEvent(QCloseEvent* event) {
    if (!print_done_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace print
