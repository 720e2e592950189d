#pragma once

#include <QString>
#include <QVariant>

namespace app {

// The text size the settings offer (points) and the range of a colour value (0xBBGGRR).
constexpr int smallest_text_size = 10;
constexpr int largest_text_size = 14;
constexpr qint64 largest_colour = 0xFFFFFF;

// A value of the settings row as the program uses it: a text size or a colour outside its range
// (written by another program, or damaged) comes back at the nearest end of the range; every
// other value, and a value that is no number at all, as stored. The file is left as it is.
QVariant setting_in_range(const QString& field, const QVariant& stored);

}  // namespace app
