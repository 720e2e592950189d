#pragma once

#include <QLabel>

namespace ui {

// A colour swatch the user opens to choose a colour: by a double-click, or with the keyboard
// (it takes Tab, and Enter or Space opens it). A screen reader finds it as a button it can press.
class Swatch : public QLabel {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent = nullptr);

signals:
    void activated();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
