/*
 * Shows a frameless, fixed-size splash window whose label fills it with the picture, centred on
 * the screen's available area. Showing the window sets the busy pointer and starts a single-shot
 * precise timer, and its timeout calls the finished callback.
 */
#include "gui/app/start_form.h"

#include <QLabel>
#include <QScreen>

#include "gui/widgets/twips.h"

namespace app {

StartForm::StartForm(std::function<void()> finished, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), finished_(std::move(finished)) {
    setObjectName("start");
    setWindowTitle("Soranote");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ui::twips(8100), ui::twips(3000));
    image_ = new QLabel(this);
    image_->setObjectName("image");
    image_->setGeometry(0, 0, width(), height());
    image_->setPixmap(QPixmap(":/assets/splash.jpg"));
    image_->setAccessibleName("Soranote");
    timer.setObjectName("timer");
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // the splash stays for its two seconds, not roughly so
    timer.setInterval(splash_ms);
    connect(&timer, &QTimer::timeout, this, [this] {
        timer.stop();
        finished_();
    });
    // Centring is skipped when the widget has no screen.
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void StartForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setCursor(Qt::WaitCursor);
    // The timer starts each time the window is shown, not at construction.
    timer.start();
}

}  // namespace app
