#include "core/common/progress.h"

#include <cmath>

namespace practice {

QString progress_text(int k, int total) { return QString::number(k) + "/" + QString::number(total); }

int progress_number(const QString& text) {
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9') {
            break;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString progress_step(const QString& text, int step, int total) {
    return progress_text(progress_number(text) + step, total);
}

int success_rate(int correct, int total) {
    if (total <= 0) {
        return 0;
    }
    return int(std::floor(double(correct) / double(total) * 100.0 + 0.5));
}

}  // namespace practice
