/*
 * Installs, once per process, a Qt accessibility factory that gives two kinds of widgets their own
 * interfaces. A widget passed to expose_as_window carries a role property, and the factory builds
 * a plain widget interface with that role, but only when asked for the widget's exact class. A
 * combo box gets AccessibleComboBox: it is spoken by its purpose or current text, its popup view
 * and editable line are its children, and pressing it toggles the popup. Both public functions
 * install the factory before they touch the widget.
 */
#include "gui/widgets/accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <mutex>

namespace ui {

namespace {

// Holds a QAccessible::Role stored as an int; a widget without this property is left to the
// combo-box branch or to Qt.
const char* const window_role_property = "soranote_window_role";

// A drop-down list spoken by its purpose; its popup list (and the line of an editable one) stay
// its children, and a screen reader can still open the list.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                // With no purpose set, the shown item's text becomes the name, so an unnamed box
                // is still spoken.
                return box()->accessibleName().isEmpty() ? box()->currentText() : box()->accessibleName();
            case QAccessible::Value:
                return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    // Child 0 is always the popup view; child 1 exists only while the box is editable and has a
    // line edit, the same test child() and indexOfChild() use.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable() && box()->lineEdit()) {
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        if (child->object() == box()->view()) {
            return 0;
        }
        if (box()->isEditable() && child->object() == box()->lineEdit()) {
            return 1;
        }
        return -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            // Both actions toggle, so a second press closes an open popup.
            if (box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* factory(const QString& class_name, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    // Only for the class the object really is: a subclass's own interface is never overridden.
    const QVariant role = widget->property(window_role_property);
    // This test comes first, so a combo box that is also exposed as a window gets the window role
    // instead of AccessibleComboBox.
    if (role.isValid() && class_name == QLatin1String(widget->metaObject()->className())) {
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    }
    if (class_name == QLatin1String("QComboBox")) {
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            return new AccessibleComboBox(box);
        }
    }
    // A null result leaves the object to Qt's other factories and built-in interfaces.
    return nullptr;
}

void install_factory() {
    static std::once_flag installed;
    // Because of call_once, the factory is added only once, however many widgets are named or
    // exposed.
    std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

}  // namespace

void name_combo_box(QComboBox* box, const QString& purpose) {
    install_factory();
    box->setAccessibleName(purpose);
}

void expose_as_window(QWidget* window) {
    install_factory();
    window->setProperty(window_role_property, int(QAccessible::Window));
}

}  // namespace ui
