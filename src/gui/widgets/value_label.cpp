#include "gui/widgets/value_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <mutex>

namespace ui {

namespace {

// Speaks the label's caption and its current value; the value is read at each question, so that
// every change of the text is heard without the label announcing it.
class AccessibleValueLabel : public QAccessibleWidget {
public:
    explicit AccessibleValueLabel(ValueLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const ValueLabel*>(widget());
        switch (t) {
            case QAccessible::Name:
                return label->spoken();
            case QAccessible::Value:
                return label->text();
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* value_label_interface(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(ValueLabel::staticMetaObject.className())) {
        if (auto* label = qobject_cast<ValueLabel*>(object)) {
            return new AccessibleValueLabel(label);
        }
    }
    return nullptr;
}

}  // namespace

ValueLabel::ValueLabel(const QString& caption, QWidget* parent) : QLabel(parent), caption_(caption) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(value_label_interface); });
    setTextFormat(Qt::PlainText);
}

QString ValueLabel::spoken() const {
    const QString value = text();
    return value.isEmpty() ? caption_ : caption_ + ' ' + value;
}

}  // namespace ui
