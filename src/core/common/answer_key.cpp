#include "core/common/answer_key.h"

namespace practice {

int answer_key(const QVariant& stored_correct, int choice_count) {
    if (stored_correct.isNull()) {
        return 0;
    }
    bool numeric = stored_correct.typeId() == QMetaType::LongLong;
    // A stored integer is read as it is; anything else as the number its text spells, if any.
    const double value = numeric ? double(stored_correct.toLongLong())
                                 : stored_correct.toString().trimmed().toDouble(&numeric);
    if (!numeric) {
        return 0;
    }
    for (int k = 1; k <= choice_count; ++k) {
        if (value == double(k)) {
            return k;
        }
    }
    return 0;
}

}  // namespace practice
