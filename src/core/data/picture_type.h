#pragma once

#include <QByteArray>
#include <QString>

namespace data {

// The kind of picture a figure's bytes hold, told by their content (not by any file name):
// "jpg", "png", "gif" or "bmp"; empty when the bytes are no picture the figure viewer can show.
QString picture_extension(const QByteArray& bytes);

}  // namespace data
