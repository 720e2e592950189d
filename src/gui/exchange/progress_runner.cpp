/*
 * Runs work on a QThread while the calling thread drives a modal QProgressDialog from a local
 * event loop. The threads share only atomics: the worker's Progress callback stores done and total
 * and throws Cancelled once the dialog's canceled signal has set the flag, and a 50 ms timer turns
 * those counts into a value of 0 to 1000. An exception caught on the worker is thrown again after
 * the thread has been joined.
 */
#include "gui/exchange/progress_runner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>

namespace exchange {

bool run_with_progress(QWidget* parent, const QString& text, const std::function<void(const Progress&)>& work,
                       const std::function<void(QProgressDialog*)>& shown) {
    // Progress is scaled to 1000 steps in qint64, so large counts fit the dialog's int; for
    // example 250 done of 1000 gives 250.
    constexpr int steps = 1000;
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancel{false};
    std::exception_ptr failure;

    QProgressDialog dialog(text, "キャンセル", 0, steps, parent);
    dialog.setObjectName("progress");
    dialog.setWindowTitle(" Soranote");
    dialog.setAccessibleName(text);
    dialog.setWindowModality(Qt::ApplicationModal);
    // With autoClose and autoReset off, reaching the maximum neither hides nor resets the dialog
    // before the work has ended.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { cancel = true; });

    const Progress progress = [&](qint64 now, qint64 all) {
        done = now;
        total = all;
        if (cancel) {
            throw Cancelled{};
        }
    };
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop wait;
    // finished is emitted on the worker thread, so quitting the loop is queued to this thread.
    QObject::connect(thread.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, &dialog, [&] {
        const qint64 all = total;
        // A total of 0 means nothing has been reported yet; skipping it avoids dividing by zero.
        if (all > 0 && !dialog.wasCanceled()) {
            dialog.setValue(int(std::min<qint64>(steps, steps * done / all)));
        }
    });
    dialog.show();
    if (shown) {
        shown(&dialog);
    }
    look.start();
    thread->start();
    wait.exec();
    // The thread function must have returned before failure is read and the locals it captured by
    // reference are destroyed.
    thread->wait();
    look.stop();
    dialog.hide();
    if (failure) {
        try {
            // Only Cancelled turns into false; any other exception leaves this function.
            std::rethrow_exception(failure);
        } catch (const Cancelled&) {
            return false;
        }
    }
    return true;
}

}  // namespace exchange
