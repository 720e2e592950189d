#pragma once

#include <QLabel>

namespace ui {

// A label that shows a value (a number, a count, a time) beside a caption of its own. Assistive
// technology hears the caption and the value together, as the value stands at that moment.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    ValueLabel(const QString& caption, QWidget* parent = nullptr);
    const QString& caption() const { return caption_; }
    // What a screen reader says: the caption, then the value shown.
    QString spoken() const;

private:
    QString caption_;
};

}  // namespace ui
