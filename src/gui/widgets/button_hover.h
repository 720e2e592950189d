#pragma once

#include <QColor>
#include <functional>

#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

namespace display {

// The highlight of one form's buttons: the button under the pointer in the ON colour, every other
// one (hidden ones too) in the OFF colour. The highlighted index lives where the form keeps it,
// the shared one or the form's own, so that forms sharing it hand it over between them.
class ButtonHover {
public:
    using Colour = std::function<QColor()>;

    ButtonHover(const ui::ControlArray<ui::ColourButton>& buttons, int& hovered, int none, Colour on, Colour off)
        : buttons_(buttons), hovered_(hovered), none_(none), on_(std::move(on)), off_(std::move(off)) {}

    // The pointer is over button i.
    void over_button(int i);
    // The pointer is over the form's background, or a control that clears the highlight.
    void over_background();
    // No button highlighted, and every button repainted (after the colours changed).
    void reset();
    void paint() const;

private:
    const ui::ControlArray<ui::ColourButton>& buttons_;
    int& hovered_;
    int none_;
    Colour on_;
    Colour off_;
};

}  // namespace display
