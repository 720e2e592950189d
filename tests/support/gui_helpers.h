#pragma once

// Small helpers for the tests that drive the practice window and its dialogs. Header-only, so
// that the support library stays as it is.

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

#include "gui/app/application.h"
#include "gui/practice/subject_form.h"

namespace testing_support {

// The bytes of a picture file of one colour, as a figure is stored.
inline QByteArray picture_bytes(const char* format, const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        qFatal("cannot write a %s picture", format);
    }
    return bytes;
}

// A pointer move over `w` as the window system delivers it: to the widget under the pointer,
// passed on to its parents as Qt passes it on.
inline void move_over(QWidget* w, QPoint at = QPoint(3, 3)) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Works a button, option or check box the way a screen reader does: through the accessibility
// interface's own action (toggle for options and check boxes, press for buttons), which changes
// the control without any click.
inline void act_accessibly(QWidget* w) {
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(w);
    QAccessibleActionInterface* actions = control ? control->actionInterface() : nullptr;
    if (!actions) {
        qFatal("%s offers no accessible action", qPrintable(w->objectName()));
    }
    const QStringList names = actions->actionNames();
    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        if (names.contains(action)) {
            actions->doAction(action);
            return;
        }
    }
    qFatal("%s offers neither toggle nor press", qPrintable(w->objectName()));
}

// Opens the practice window the way the user does: the subject chooser, then subject `i`.
inline void choose_subject(app::Application& application, int i) {
    auto* form = new practice::SubjectForm(application);
    form->show();
    QTest::mouseClick(form->cmd[i], Qt::LeftButton);
}

}  // namespace testing_support
