/*
 * Keeps each watched widget's index and turns every mouse move over that widget into a call of the
 * handler with the index.
 */
#include "gui/widgets/control_array.h"

#include <QMouseEvent>

namespace ui {

void MouseMoveWatcher::watch(QWidget* widget, int index) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    indexes_[widget] = index;
}

bool MouseMoveWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto it = indexes_.find(watched);
        if (it != indexes_.end()) {
            handler_(it->second);
        }
    }
    // The base filter returns false, so the move still reaches the widget.
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
