#include "practice/progress.h"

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

bool is_correct_choice(const QVariant& stored_correct, int k) {
    if (stored_correct.isNull()) {
        return false;
    }
    bool numeric = false;
    const double value = stored_correct.toString().trimmed().toDouble(&numeric);
    return numeric && value == double(k);
}

bool is_answerable(const QVariant& stored_correct, int choice_count) {
    for (int k = 1; k <= choice_count; ++k) {
        if (is_correct_choice(stored_correct, k)) {
            return true;
        }
    }
    return false;
}

int success_rate(int correct, int total) {
    if (total <= 0) {
        return 0;
    }
    return int(std::floor(double(correct) / double(total) * 100.0 + 0.5));
}

}  // namespace practice
