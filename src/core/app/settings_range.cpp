/*
 * Keeps text sizes and colour values of the settings row within their ranges, returning an
 * out-of-range number at the nearest end.
 */
#include "core/app/settings_range.h"

#include <algorithm>

#include "core/data/schema.h"

namespace app {

namespace {

// True for the seven colour fields only.
bool is_colour(const QString& field) {
    using namespace data::field;
    for (const QString& f : {question_colour, answer_colour, screen_colour, blank_colour, underline_colour,
                             button_on, button_off}) {
        if (field == f) {
            return true;
        }
    }
    return false;
}

}  // namespace

QVariant setting_in_range(const QString& field, const QVariant& stored) {
    if (stored.isNull()) {
        return stored;
    }
    bool number = false;
    if (field == data::field::font_size) {
        // The value is parsed as trimmed text, so a stored " 16 " reads as 16 and comes back as
        // 14.
        const double size = stored.toString().trimmed().toDouble(&number);
        if (number && (size < smallest_text_size || size > largest_text_size)) {
            return size < smallest_text_size ? smallest_text_size : largest_text_size;
        }
    } else if (is_colour(field)) {
        const qint64 colour = stored.toString().trimmed().toLongLong(&number);
        if (number && (colour < 0 || colour > largest_colour)) {
            // For example, -5 gives 0 and 0x1000000 gives 0xFFFFFF, while a value that is no
            // number passes through unchanged.
            return std::clamp(colour, qint64(0), largest_colour);
        }
    }
    return stored;
}

}  // namespace app
