#include "gui/widgets/button_hover.h"

#include "gui/widgets/hover.h"

namespace display {

void ButtonHover::over_button(int i) {
    if (hover_enter(hovered_, i)) {
        paint();
    }
}

void ButtonHover::over_background() {
    if (hover_leave(hovered_, none_)) {
        paint();
    }
}

void ButtonHover::reset() {
    hovered_ = none_;
    paint();
}

void ButtonHover::paint() const {
    const QColor off = off_();
    // The ON colour is only looked up when some button of this form is to wear it.
    const QColor on = buttons_.contains(hovered_) ? on_() : off;
    buttons_.for_each([&](int i, ui::ColourButton* b) { b->set_back_colour(i == hovered_ ? on : off); });
}

}  // namespace display
