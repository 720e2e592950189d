/*
 * Counts a paper's time down and ignores ticks once it is stopped or the time is up.
 */
#include "core/exam/countdown.h"

namespace exam {

bool Countdown::tick(const QString& now_text) {
    if (stopped_ || time_is_up()) {
        return false;
    }
    return clock_.tick(now_text);
}

}  // namespace exam
