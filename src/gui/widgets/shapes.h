#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace ui {

// An outlined rectangle drawn on a form, like a frame around a text area.
class RectangleShape : public QWidget {
    Q_OBJECT
public:
    explicit RectangleShape(QWidget* parent = nullptr);
    void set_line_colour(const QColor& colour);
    QColor line_colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{Qt::black};
};

// A form's background that reports pointer moves over itself (not over its children that take
// their own moves).
class MoveSurface : public QWidget {
    Q_OBJECT
public:
    explicit MoveSurface(QWidget* parent = nullptr);

signals:
    void mouse_moved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace ui
