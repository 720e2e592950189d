/*
 * Works out where the figure window's inside goes on screen and at what size the picture is shown.
 * The plain placement pins the frame to the bottom-right of the available area and scales the
 * picture down to fit. The keep-clear placement starts from that. When the frame would cover the
 * protected rectangle, it tries the other corners at the same picture size, then the four strips
 * around the rectangle, through a helper that places the picture in any corner of a sub-area.
 */
#include "core/practice/figure_placement.h"

#include <algorithm>
#include <optional>

namespace practice {

// Refuses invalid or empty sizes, either side past max_figure_side, and a pixel count past
// max_figure_pixels. For example, 10000 × 5000 passes both side checks but is refused at 50
// million pixels.
bool figure_dimensions_acceptable(const QSize& size) {
    if (!size.isValid() || size.isEmpty()) {
        return false;
    }
    if (size.width() > max_figure_side || size.height() > max_figure_side) {
        return false;
    }
    return qint64(size.width()) * qint64(size.height()) <= max_figure_pixels;
}

namespace {
enum class Corner { bottom_right, bottom_left, top_right, top_left };

// The picture at the size that fits `area` (scaled down only) in the given corner of it, `gap`
// from the edges of the area that are edges of the screen.
FigurePlacement place_in(const QRect& area, const QSize& picture, const QMargins& frame, int gap, Corner corner,
                         const QRect& screen) {
    // The gap applies only where the area's edge is also the screen's edge, so a strip beside
    // keep_clear gets no gap on the side facing it.
    const int gap_left = area.left() == screen.left() ? gap : 0;
    const int gap_right = area.right() == screen.right() ? gap : 0;
    const int gap_top = area.top() == screen.top() ? gap : 0;
    const int gap_bottom = area.bottom() == screen.bottom() ? gap : 0;
    const bool left = corner == Corner::bottom_left || corner == Corner::top_left;
    const bool top = corner == Corner::top_right || corner == Corner::top_left;
    // Only the gap on the side the picture is pinned to is taken off. The max with 1 keeps
    // scaled() from getting a zero or negative bound.
    const int room_width = std::max(1, area.width() - frame.left() - frame.right() - (left ? gap_left : gap_right));
    const int room_height = std::max(1, area.height() - frame.top() - frame.bottom() - (top ? gap_top : gap_bottom));
    QSize shown = picture.isValid() && !picture.isEmpty() ? picture : QSize(1, 1);
    if (shown.width() > room_width || shown.height() > room_height) {
        // For example, 800×600 into a room of 400×500 gives 400×300. expandedTo keeps a very thin
        // picture from collapsing to zero on one side.
        shown = shown.scaled(room_width, room_height, Qt::KeepAspectRatio);
        shown = shown.expandedTo(QSize(1, 1));
    }
    const int x = left ? area.x() + gap_left + frame.left()
                       : area.x() + area.width() - gap_right - frame.right() - shown.width();
    const int y = top ? area.y() + gap_top + frame.top()
                      : area.y() + area.height() - gap_bottom - frame.bottom() - shown.height();
    return {QRect(QPoint(x, y), shown), shown};
}
}  // namespace

FigurePlacement place_figure(const QRect& available, const QSize& picture, const QMargins& frame,
                             const QRect& keep_clear, int gap) {
    const FigurePlacement corner = place_figure(available, picture, frame, gap);
    if (keep_clear.isEmpty() || !corner.client.marginsAdded(frame).intersects(keep_clear)) {
        return corner;
    }
    for (Corner c : {Corner::bottom_left, Corner::top_right, Corner::top_left}) {
        const FigurePlacement p = place_in(available, picture, frame, gap, c, available);
        // A corner counts only if the picture keeps the size the bottom-right placement gave it. A
        // corner that would shrink it further is passed over.
        if (p.picture == corner.picture && !p.client.marginsAdded(frame).intersects(keep_clear)) {
            return p;
        }
    }
    // No corner keeps the picture's size clear of the area: the strip with the most room for it.
    const QRect clear = keep_clear.intersected(available);
    // The strips are the parts of the available area right of, left of, below and above the
    // clipped rectangle. Where the rectangle touches an edge, that strip is empty or inverted, and
    // the size test below skips it.
    const QRect strips[] = {
        QRect(QPoint(clear.right() + 1, available.top()), available.bottomRight()),  // right of it
        QRect(available.topLeft(), QPoint(clear.left() - 1, available.bottom())),      // left of it
        QRect(QPoint(available.left(), clear.bottom() + 1), available.bottomRight()), // below it
        QRect(available.topLeft(), QPoint(available.right(), clear.top() - 1)),       // above it
    };
    const Corner corners[] = {Corner::bottom_right, Corner::bottom_left, Corner::bottom_right, Corner::top_right};
    std::optional<FigurePlacement> best;
    for (int i = 0; i < 4; ++i) {
        if (strips[i].width() <= frame.left() + frame.right() + gap ||
            strips[i].height() <= frame.top() + frame.bottom() + gap) {
            continue;
        }
        const FigurePlacement p = place_in(strips[i], picture, frame, gap, corners[i], available);
        // The strip showing the largest picture area wins, and ties keep the earlier strip. With
        // no usable strip, the bottom-right placement is returned even though it covers the
        // rectangle.
        const qint64 area = qint64(p.picture.width()) * p.picture.height();
        if (!best || area > qint64(best->picture.width()) * best->picture.height()) {
            best = p;
        }
    }
    return best ? *best : corner;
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
    // For example, x 0, width 1920, gap 7 and frame right 8 give right = 1905, so a 300-wide
    // picture starts at 1605.
    const int right = available.x() + available.width() - gap - frame.right();  // one past the inside
    const int bottom = available.y() + available.height() - gap - frame.bottom();
    const QRect client(right - shown.width(), bottom - shown.height(), shown.width(), shown.height());
    return {client, shown};
}

}  // namespace practice
