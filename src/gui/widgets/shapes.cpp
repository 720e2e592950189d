/*
 * Two plain widgets: a frame that draws a one-pixel outline and lets mouse events through, and a
 * surface that signals every pointer move over it.
 */
#include "gui/widgets/shapes.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

RectangleShape::RectangleShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RectangleShape::set_line_colour(const QColor& colour) {
    colour_ = colour;
    update();
}

void RectangleShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(colour_);
    // The rectangle is shrunk by one pixel, because a one-pixel pen on rect() would put the right
    // and bottom edges outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

MoveSurface::MoveSurface(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void MoveSurface::mouseMoveEvent(QMouseEvent* event) {
    emit mouse_moved();
    QWidget::mouseMoveEvent(event);
}

}  // namespace ui
