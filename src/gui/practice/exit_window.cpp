/*
 * Provides the frameless, always-on-top wait window and the function that runs the shutdown
 * maintenance on a worker thread while that window may show. The window refuses Escape and close
 * requests until finish sets finished_. run_shutdown_with_feedback starts the worker, a
 * single-shot timer that delays showing the window, and a local event loop that serves everything
 * but user input. Each phase the worker reports is queued to the window's thread and written into
 * the step label.
 */
#include "gui/practice/exit_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

#include "gui/widgets/accessible.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/shapes.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/value_label.h"

namespace practice {

namespace {
const QString caption_text = QStringLiteral("終了の処理をしています…");
}

ExitWindow::ExitWindow(const QColor& back, const QColor& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("exiting");
    setWindowTitle(" Soranote");
    setAccessibleName(caption_text);
    setFixedSize(ui::twips(4500), ui::twips(1050));
    ui::set_back_colour(this, back);

    auto* frame = new ui::RectangleShape(this);
    frame->setObjectName("Shape");
    // Set after setFixedSize, so rect() already covers the whole window and the frame outlines it.
    frame->setGeometry(rect());
    frame->set_line_colour(text);

    caption = new QLabel(caption_text, this);
    caption->setObjectName("caption");
    caption->setAccessibleName(caption_text);
    QFont bold(ui::proportional_font);
    bold.setPointSizeF(11.25);
    bold.setBold(true);
    caption->setFont(bold);
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, ui::twips(150), width(), ui::twips(400));
    ui::set_text_colour(caption, text);

    // The step label starts with the caption's text until the first phase arrives.
    step = new ui::ValueLabel(caption_text, this);
    step->setObjectName("step");
    QFont plain(ui::proportional_font);
    plain.setPointSizeF(10);
    step->setFont(plain);
    step->setAlignment(Qt::AlignCenter);
    step->setGeometry(0, ui::twips(550), width(), ui::twips(350));
    ui::set_text_colour(step, text);

    setCursor(Qt::WaitCursor);
    ui::expose_as_window(this);
}

// Emits step_shown as well, carrying the text just placed in the label.
void ExitWindow::show_phase(app::ShutdownPhase phase) {
    const QString text = app::shutdown_phase_text(phase);
    step->setText(text);
    emit step_shown(text);
}

void ExitWindow::finish() {
    // Set before close, so closeEvent lets this close through.
    finished_ = true;
    close();
}

// Escape ends in reject and so in done; while finished_ is false the call is dropped and the
// window stays.
void ExitWindow::done(int result) {
    // Escape does not end the maintenance; only its end closes the window.
    if (finished_) {
        QDialog::done(result);
    }
}

void ExitWindow::closeEvent(QCloseEvent* event) {
    if (!finished_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void run_shutdown_with_feedback(app::AppContext& context, const QColor& back, const QColor& text, int show_after_ms,
                                const std::function<void(ExitWindow&)>& shown) {
    // The unique_ptr destroys the window on return, whether or not it was ever shown.
    const auto window = std::make_unique<ExitWindow>(back, text);
    QPointer<ExitWindow> target = window.get();
    std::unique_ptr<QThread> worker(QThread::create([&context, target] {
        app::run_shutdown(context, {}, [target](app::ShutdownPhase phase) {
            // Told on the maintenance's thread; the window is changed on its own.
            QMetaObject::invokeMethod(
                target, [target, phase] { target->show_phase(phase); }, Qt::QueuedConnection);
        });
    }));
    QEventLoop waiting;
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    QTimer delay;
    delay.setSingleShot(true);
    // The window shows only if the timer fires first: with show_after_ms 300 and a shutdown of 100
    // ms, delay.stop runs before it fires and nothing appears.
    QObject::connect(&delay, &QTimer::timeout, window.get(), [&] {
        window->show();
        if (shown) {
            shown(*window);
        }
    });
    delay.start(show_after_ms);
    worker->start();
    // ExcludeUserInputEvents lets painting, timers and the queued phase calls run while keeping
    // clicks and keys from reaching any window as long as the context is in use.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // Joins the thread, so the maintenance has returned before the context is used again here or
    // by the caller.
    worker->wait();
    delay.stop();
    // The last step's words come through before the window goes.
    QCoreApplication::sendPostedEvents(window.get());
    // finished_ is set first, so the close goes through before the window is destroyed.
    window->finish();
}

}  // namespace practice
