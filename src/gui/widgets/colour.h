#pragma once

#include <QColor>
#include <QString>

namespace ui {

// Stored colours are 0x00BBGGRR: red in the lowest byte.
inline QColor colour_from_value(qint64 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline qint64 colour_value(const QColor& c) { return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16); }

// The button colours travel as decimal text and are converted when applied.
inline QColor colour_from_text(const QString& text) { return colour_from_value(text.trimmed().toLongLong()); }

// The relative luminance of a colour and the contrast ratio of two colours, as the web's
// accessibility guidelines define them (1:1 to 21:1).
double relative_luminance(const QColor& c);
double contrast_ratio(const QColor& a, const QColor& b);

// The colour of the keyboard focus ring on `back`: black or white, whichever contrasts more.
// One of the two always reaches 4.5:1, above the 3:1 a focus indicator needs.
QColor focus_ring_colour(const QColor& back);

}  // namespace ui
