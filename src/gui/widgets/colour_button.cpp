/*
 * A push button that paints itself from one stored background colour. set_back_colour stores the
 * colour and repaints only when it changes. paintEvent draws the fill, a bevel, the picture or
 * caption, and the focus ring from that colour. keyPressEvent turns an unmodified Enter into a
 * click.
 */
#include "gui/widgets/colour_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "gui/widgets/colour.h"

namespace ui {

ColourButton::ColourButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setCursor(Qt::PointingHandCursor);
    // With mouse tracking on, moves arrive even with no mouse button held, so every pass of the
    // pointer reaches mouseMoveEvent.
    setMouseTracking(true);
    // Keeps a focused button from making itself the dialog's default, so the default stays the one
    // the form set.
    setAutoDefault(false);
}

void ColourButton::set_back_colour(const QColor& colour) {
    // Comparing first skips a repaint when the hover code hands the same colour to a button again.
    if (colour != back_colour_) {
        back_colour_ = colour;
        update();
    }
}

void ColourButton::set_picture(const QPixmap& picture, const QString& tooltip) {
    setIcon(QIcon(picture));
    setIconSize(picture.size());
    setToolTip(tooltip);
    setAccessibleName(tooltip.trimmed());
}

void ColourButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    // The event is accepted after the base handler runs, so Qt does not pass the move on to the
    // parent form.
    event->accept();
}

void ColourButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is dropped so that Enter on the number pad counts as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier && !event->isAutoRepeat()) {
        if (isEnabled()) {
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ColourButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool sunken = isDown() || isChecked();
    p.fillRect(r, back_colour_);
    // A plain bevel: light top-left and dark bottom-right, swapped while pressed.
    const QColor light = back_colour_.lighter(150);
    const QColor dark = back_colour_.darker(170);
    p.setPen(sunken ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunken ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // The content is inset 3 pixels and shifted one pixel right and down while sunken, so the
    // picture or caption looks pressed in.
    const QRect content = r.adjusted(3, 3, -3, -3).translated(sunken ? 1 : 0, sunken ? 1 : 0);
    if (!icon().isNull()) {
        const QPixmap pm = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The pixmap is centred by its logical size: 64×64 device pixels at a device ratio of 2
        // are centred as 32×32.
        const QSize logical = pm.deviceIndependentSize().toSize();
        p.drawPixmap(QRect(QPoint(0, 0), logical).translated(content.center() - QRect(QPoint(0, 0), logical).center()),
                     pm);
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(128, 128, 128));
        p.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
    if (hasFocus()) {
        // Drawn whether the focus came by Tab, by a click or by the program, in black or white,
        // whichever stands out more from the button's colour.
        QPen ring(focus_ring_colour(back_colour_), 2);
        ring.setJoinStyle(Qt::MiterJoin);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r).adjusted(3, 3, -3, -3));
    }
}

}  // namespace ui
