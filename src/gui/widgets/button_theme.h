#pragma once

#include <QColor>
#include <QString>

#include "gui/widgets/colour.h"

namespace ui {

// The lit and unlit colours of the forms' buttons as the settings last gave them, and which
// button of the forms that share one highlight is lit now (10: none).
struct ButtonTheme {
    int hovered_button = 10;
    QString button_on_colour;
    QString button_off_colour;

    QColor on() const { return colour_from_text(button_on_colour); }
    QColor off() const { return colour_from_text(button_off_colour); }
};

}  // namespace ui
