#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

// A CUPS scheduler of the test's own: configuration, spool, logs, cache and its unix socket all
// live in a temporary folder, and it listens on that socket only (never on a network port), so
// the system's scheduler is neither used nor disturbed. While it runs, CUPS_SERVER points this
// process and the command-line tools it starts at the socket; the old value comes back when it
// stops. Queues print into PDF files in the folder through the pdftopdf filter, which keeps the
// text of a printout readable by pdftotext.
class CupsScheduler {
public:
    // Where cupsd is, or empty when it is not installed.
    static QString cupsd_path();

    // Starts the scheduler and waits until it answers; error() says why when it did not.
    CupsScheduler();
    // Stops the scheduler and waits for it to go.
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    bool running() const { return started_ && cupsd_.state() == QProcess::Running; }
    // Why the scheduler did not start, or why the last tool failed.
    const QString& error() const { return error_; }
    QString socket_path() const;

    // A queue whose device is the file output(name), accepting jobs. Options are lpadmin's -o.
    bool add_pdf_queue(const QString& name, const QStringList& options = {});
    QString output(const QString& queue) const;

    // Runs a CUPS command-line tool against this scheduler; false (with error() set) when it fails.
    bool run(const QString& tool, const QStringList& arguments, QString* out = nullptr);

    // The jobs the scheduler lists for `queue`: "not-completed", "completed" or "all", as
    // lpstat's -W, each as its request id ("queue-12").
    QStringList jobs(const QString& queue, const QString& which);
    // Waits until `queue` has no job left to do; false when that takes too long.
    bool wait_until_idle(const QString& queue, int timeout_ms = 60000);

    // The scheduler's own log, for a failing test's message.
    QString log() const;

private:
    QString path(const QString& name) const;
    bool wait_for_socket(int timeout_ms);

    std::unique_ptr<QTemporaryDir> folder_;
    QProcess cupsd_;
    QString error_;
    QByteArray old_server_;
    bool had_server_ = false;
    bool started_ = false;
};

}  // namespace testing_support
