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

}  // namespace ui
