/*
 * A label used as a colour swatch. It emits activated on a double-click, on unmodified Enter or
 * Space, or on a screen reader's press action. The first Swatch built installs an accessibility
 * factory, so every Swatch is presented as a button through AccessibleSwatch. paintEvent draws a
 * focus ring over the label's own painting.
 */
#include "gui/widgets/swatch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <mutex>

#include "gui/widgets/colour.h"

namespace ui {

namespace {

class AccessibleSwatch : public QAccessibleWidget {
public:
    explicit AccessibleSwatch(Swatch* swatch) : QAccessibleWidget(swatch, QAccessible::Button) {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            emit static_cast<Swatch*>(widget())->activated();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* swatch_interface(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(Swatch::staticMetaObject.className())) {
        if (auto* swatch = qobject_cast<Swatch*>(object)) {
            return new AccessibleSwatch(swatch);
        }
    }
    // Any other class gets nullptr, which leaves Qt to use its own interface for it.
    return nullptr;
}

}  // namespace

Swatch::Swatch(QWidget* parent) : QLabel(parent) {
    static std::once_flag installed;
    // The factory is installed only once, when the first swatch is built, and it serves every
    // swatch after that.
    std::call_once(installed, [] { QAccessible::installFactory(swatch_interface); });
    // StrongFocus lets the label take the keyboard by Tab and by click.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void Swatch::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit activated();
}

void Swatch::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (opens && mods == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        emit activated();
        return;
    }
    QLabel::keyPressEvent(event);
}

void Swatch::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // The swatch is its colour: the ring goes round its inside edge in black or white, whichever
    // stands out from that colour.
    QPainter p(this);
    QPen ring(focus_ring_colour(palette().color(QPalette::Window)), 2);
    ring.setJoinStyle(Qt::MiterJoin);
    p.setPen(ring);
    // A 2-pixel pen centred on a rectangle inset by 2 covers pixels 1 to 3 from each edge, so the
    // ring stays inside the swatch.
    p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
}

}  // namespace ui
