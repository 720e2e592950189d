/*
 * Shows a tray icon with the fixed tip and turns its activations into restore_requested, passing
 * on only those that restores_window accepts: a trigger or a context-menu activation.
 */
#include "gui/shell/task_icon.h"

namespace shell {

TaskIcon::TaskIcon(const QIcon& picture, QObject* parent) : QObject(parent) {
    setObjectName("taskicon");
    icon.setIcon(picture);
    icon.setToolTip(tip);
    connect(&icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (restores_window(reason)) {
            emit restore_requested();
        }
    });
    icon.show();
}

bool TaskIcon::restores_window(QSystemTrayIcon::ActivationReason reason) {
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context;
}

}  // namespace shell
