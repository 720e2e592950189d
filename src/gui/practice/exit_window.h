#pragma once

#include <QColor>
#include <QDialog>
#include <functional>

#include "core/app/shutdown.h"
#include "gui/widgets/value_label.h"

namespace practice {

// The small window 「終了の処理をしています…」 that stands while the exit maintenance runs, with what
// is being done beneath it, in the practice window's colours. It has nothing to press and cannot
// be closed by the user; the maintenance closes it.
class ExitWindow : public QDialog {
    Q_OBJECT
public:
    ExitWindow(const QColor& back, const QColor& text, QWidget* parent = nullptr);

    void show_phase(app::ShutdownPhase phase);

    QLabel* caption = nullptr;
    ui::ValueLabel* step = nullptr;

    void done(int result) override;
    void finish();

signals:
    void step_shown(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool finished_ = false;
};

// Runs the shutdown (app::run_shutdown) on a thread of its own while the events are served, so
// that nothing stands frozen. When it takes longer than `show_after_ms`, an ExitWindow shows what
// is being done until it has ended; `shown`, when given, gets the window as it appears. The
// context is the maintenance's alone until this returns.
void run_shutdown_with_feedback(app::AppContext& context, const QColor& back, const QColor& text,
                                int show_after_ms = 300, const std::function<void(ExitWindow&)>& shown = {});

}  // namespace practice
