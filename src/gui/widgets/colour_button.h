#pragma once

#include <QColor>
#include <QPushButton>

namespace ui {

// A push button painted in the application's own background colour whatever the Qt style,
// with the hand pointer. A picture button names itself by its tooltip for screen readers.
// Enter presses the button that has the keyboard, as Space does, in every window; a form's
// default button still takes Enter from the controls that are no buttons. The button with the
// keyboard wears a solid ring that stands out from its colour, from the moment it has it.
class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(const QString& caption, QWidget* parent = nullptr);

    void set_back_colour(const QColor& colour);
    QColor back_colour() const { return back_colour_; }
    void set_picture(const QPixmap& picture, const QString& tooltip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A move over the button belongs to the button alone: it must not reach the form behind,
    // whose own move handler clears the highlight.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QColor back_colour_{0xF0, 0xF0, 0xF0};
};

}  // namespace ui
