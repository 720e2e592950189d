#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// A control's own background, painted whatever the style would draw.
inline void set_back_colour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    // Buttons, options and lists fill with the button colour by default: the window colour is
    // the one set here.
    w->setBackgroundRole(QPalette::Window);
    w->setAutoFillBackground(true);
}

inline void set_text_colour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}


}  // namespace ui
