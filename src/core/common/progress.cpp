/*
 * Formats the progress text and rounds the success rate to a percentage.
 */
#include "core/common/progress.h"

#include <cmath>

namespace practice {

QString progress_text(int k, int total) { return QString::number(k) + "/" + QString::number(total); }

int success_rate(int correct, int total) {
    // A pass with no questions rates 0.
    if (total <= 0) {
        return 0;
    }
    return int(std::floor(double(correct) / double(total) * 100.0 + 0.5));
}

}  // namespace practice
