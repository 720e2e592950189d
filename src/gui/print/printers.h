#pragma once

#include <QPrinter>
#include <QStringList>
#include <memory>

namespace print {

// The printer list's only entry when the system has no printer; without its leading blank, also
// the message when a job finds no printer left.
inline const QString no_printer_text = QStringLiteral(" 利用可能なプリンターがありません");

// The title of every print job, as the print queue lists it.
inline const QString document_name = QStringLiteral("Soranote");

// What the print system says about the queue of a printer around one job.
struct QueueAnswer {
    bool taken = true;     // the queue takes jobs (before sending) / took the job (after sending)
    bool stopped = false;  // before sending: the queue takes jobs but prints none until restarted
    QString reason;        // what the print system gives as the reason when it did not, or stopped
    int job_id = 0;        // the job the document became, when the print system says
};

// Asks the print system about one job: before the document is made, whether the printer's queue
// takes jobs at all; right after the document has been handed over, whether the queue took it.
class JobCheck {
public:
    virtual ~JobCheck() = default;
    virtual QueueAnswer before_sending() = 0;
    virtual QueueAnswer after_sending() = 0;
};

// The printers installed on the system, in the system's order, by device name. Tests put a
// list of their own in its place.
class PrinterList {
public:
    virtual ~PrinterList() = default;
    virtual QStringList names() const = 0;
    // The system's default printer; empty when there is none.
    virtual QString default_name() const = 0;
    // A printer for `name`, or nullptr when there is no such printer any more.
    virtual std::unique_ptr<QPrinter> open(const QString& name) const = 0;
    // How to learn whether a job on `name` was taken; nullptr when the printer cannot say (a
    // printer that writes a file reports its failures when the document ends).
    virtual std::unique_ptr<JobCheck> job_check(const QString& name) const {
        (void)name;
        return nullptr;
    }
};

// The CUPS printers, through Qt; jobs are checked with CUPS itself.
std::unique_ptr<PrinterList> make_system_printers();

// The printers on offer and `current_printer`, the one print output goes to: the system's
// default at first, then the one last printed on, for the rest of the run.
class PrinterSetup {
public:
    explicit PrinterSetup(std::unique_ptr<PrinterList> list);
    const PrinterList& list() const { return *list_; }
    const QString& current_printer() const { return current_; }
    void set_current_printer(const QString& name) { current_ = name; }

private:
    std::unique_ptr<PrinterList> list_;
    QString current_;
};

}  // namespace print
