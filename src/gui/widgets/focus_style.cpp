/*
 * A proxy style that leaves every primitive except the focus rectangle to the style beneath. It
 * draws the focus rectangle itself, in black or white against the control's background.
 */
#include "gui/widgets/focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include "gui/widgets/colour.h"

namespace ui {

namespace {

class FocusStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The background is the palette's window colour, unless the focus option carries a valid
        // colour of its own.
        QColor back = option->palette.color(QPalette::Window);
        if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option)) {
            if (focus->backgroundColor.isValid()) {
                back = focus->backgroundColor;
            }
        }
        // Saving and restoring the painter keeps the pen, brush and hint changes out of the
        // caller's painting.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen ring(focus_ring_colour(back), 2);
        ring.setJoinStyle(Qt::MiterJoin);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

}  // namespace

void install_focus_style() {
    // The style is replaced only when it is not already a FocusStyle, so a second call changes
    // nothing.
    if (!dynamic_cast<FocusStyle*>(QApplication::style())) {
        QApplication::setStyle(new FocusStyle);
    }
}

}  // namespace ui
