#pragma once

#include <QRect>

namespace ui {

// Form geometry is written in twips; 15 make one pixel at 96 dpi (Qt scales the pixels for
// high-density screens).
constexpr int twips(int t) { return (t + 7) / 15; }

inline QRect twips_rect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace ui
