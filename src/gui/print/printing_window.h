#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "gui/print/print_engine.h"

class QLabel;

namespace ui {
class RectangleShape;
}

namespace print {

class PrinterSetup;

// The small window `printing`: shows "印 刷 中" while the job runs a second after it opened,
// then closes itself. It cannot be closed before the job has finished; when it closes the
// practice clock goes on.
class PrintingWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int job_delay_ms = 1000;

    PrintingWindow(PrintRequest request, const PrinterSetup& printers, QWidget* main,
                   std::function<void()> resume_clock, QWidget* parent = nullptr);

    // The date and time of the page headers; tests set their own.
    PrintJob::Clock now = [] { return QDateTime::currentDateTime(); };

    bool print_done() const { return print_done_; }
    const JobOutcome& outcome() const { return outcome_; }
    const PrintRequest& request() const { return request_; }

    ui::RectangleShape* Shape = nullptr;
    QLabel* lbl = nullptr;
    QTimer* Timer = nullptr;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void timer_tick();
    void run_job();

    PrintRequest request_;
    const PrinterSetup& printers_;
    QPointer<QWidget> main_;
    std::function<void()> resume_clock_;
    bool print_done_ = false;
    bool clock_resumed_ = false;
    JobOutcome outcome_;
};

}  // namespace print
