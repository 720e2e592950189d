#pragma once

#include <QString>

#include "core/common/elapsed_clock.h"

namespace exam {

// The time left of a paper. It counts seconds the way the practice clock does, one for every
// observed change of the wall-clock second, so a changed system time never takes time away or
// gives it back in a lump.
class Countdown {
public:
    void start(qint64 limit_seconds, const QString& now_text) {
        limit_ = limit_seconds;
        clock_.start(now_text);
        stopped_ = false;
    }
    // True when a second passed. Nothing counts once stopped or once the time is up.
    bool tick(const QString& now_text);
    void stop() { stopped_ = true; }

    qint64 limit() const { return limit_; }
    qint64 used() const { return clock_.elapsed(); }
    qint64 remaining() const { return limit_ - used(); }
    bool time_is_up() const { return used() >= limit_; }

private:
    practice::ElapsedClock clock_;
    qint64 limit_ = 0;
    bool stopped_ = false;
};

}  // namespace exam
