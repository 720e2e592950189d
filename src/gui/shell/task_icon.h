#pragma once

#include <QObject>
#include <QSystemTrayIcon>

namespace shell {

// The notification-area icon that stands in for the minimised practice window. It lives from
// the minimising until shortly after the window has come back.
class TaskIcon : public QObject {
    Q_OBJECT
public:
    static inline const QString tip = QStringLiteral("Soranote");
    explicit TaskIcon(const QIcon& picture, QObject* parent = nullptr);

    QSystemTrayIcon icon;

    // A press of the left or the right button brings the window back; hovering, releasing
    // and double clicks do nothing.
    static bool restores_window(QSystemTrayIcon::ActivationReason reason);

signals:
    void restore_requested();
};

}  // namespace shell
