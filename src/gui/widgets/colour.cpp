/*
 * Measures colour contrast and picks a focus ring colour from it: each channel is made linear,
 * weighted into a relative luminance, and two luminances give a contrast ratio.
 */
#include "gui/widgets/colour.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
}  // namespace

double relative_luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    // The 0.05 on each side keeps the ratio finite for black: black against white gives (1 + 0.05)
    // / (0 + 0.05) = 21, the top of the range.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focus_ring_colour(const QColor& back) {
    return contrast_ratio(Qt::black, back) >= contrast_ratio(Qt::white, back) ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace ui
