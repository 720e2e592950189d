/*
 * Formats times as hh:mm:ss and counts the pass clock one second per changed wall-clock text.
 */
#include "core/common/elapsed_clock.h"

namespace practice {

QString time_of_day_text(const QTime& time) { return time.toString("HH:mm:ss"); }

QString elapsed_text(qint64 seconds) {
    // For example, 3725 seconds gives 1 h, 2 m and 5 s, shown as 01:02:05.
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds - 3600 * h) / 60;
    const qint64 s = seconds - 3600 * h - 60 * m;
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, '0'); };
    return two(h) + ":" + two(m) + ":" + two(s);
}

bool ElapsedClock::tick(const QString& now_text) {
    if (now_text == last_) {
        return false;
    }
    last_ = now_text;
    ++elapsed_;
    return true;
}

}  // namespace practice
