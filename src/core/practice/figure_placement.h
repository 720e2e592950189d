#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace practice {

// The figure window keeps this gap (100 twips) to the right and bottom edges of the screen.
inline constexpr int figure_corner_gap = 7;

// Pictures beyond these are refused before decoding: a figure is a chart or a photograph, and a
// header claiming more is damaged or hostile and would stall the practice while it decodes.
inline constexpr int max_figure_side = 16384;
inline constexpr qint64 max_figure_pixels = 40'000'000;

bool figure_dimensions_acceptable(const QSize& size);

struct FigurePlacement {
    QRect client;   // the window's inside (the picture's area), in screen coordinates
    QSize picture;  // the size the picture is shown at
};

// Where the figure window goes: its frame against the bottom-right corner of the screen's
// available area, `figure_corner_gap` away from both edges. A picture too large for that area is
// scaled down, keeping its proportions, so that the title bar never leaves the screen.
FigurePlacement place_figure(const QRect& available, const QSize& picture, const QMargins& frame,
                             int gap = figure_corner_gap);

// The same, for a window that must leave `keep_clear` (a button the user needs, in screen
// coordinates) uncovered, frame included. The bottom-right corner is kept when the window clears
// the area there; otherwise the first other corner that does (bottom-left, top-right, top-left);
// otherwise the picture is scaled down into the widest strip of the screen beside, above or below
// the area. An empty `keep_clear` places as above.
FigurePlacement place_figure(const QRect& available, const QSize& picture, const QMargins& frame,
                             const QRect& keep_clear, int gap = figure_corner_gap);

}  // namespace practice
