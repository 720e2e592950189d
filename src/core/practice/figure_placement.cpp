#include "core/practice/figure_placement.h"

#include <algorithm>

namespace practice {

bool figure_dimensions_acceptable(const QSize& size) {
    if (!size.isValid() || size.isEmpty()) {
        return false;
    }
    if (size.width() > max_figure_side || size.height() > max_figure_side) {
        return false;
    }
    return qint64(size.width()) * qint64(size.height()) <= max_figure_pixels;
}

FigurePlacement place_figure(const QRect& available, const QSize& picture, const QMargins& frame, int gap) {
    // Room for the inside of the window once the frame and the corner gap are taken off.
    const int room_width = std::max(1, available.width() - frame.left() - frame.right() - gap);
    const int room_height = std::max(1, available.height() - frame.top() - frame.bottom() - gap);
    QSize shown = picture.isValid() && !picture.isEmpty() ? picture : QSize(1, 1);
    if (shown.width() > room_width || shown.height() > room_height) {
        shown = shown.scaled(room_width, room_height, Qt::KeepAspectRatio);
        shown = shown.expandedTo(QSize(1, 1));
    }
    const int right = available.x() + available.width() - gap - frame.right();  // one past the inside
    const int bottom = available.y() + available.height() - gap - frame.bottom();
    const QRect client(right - shown.width(), bottom - shown.height(), shown.width(), shown.height());
    return {client, shown};
}

}  // namespace practice
