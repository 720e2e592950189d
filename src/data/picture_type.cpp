#include "data/picture_type.h"

namespace data {

QString picture_extension(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        return QStringLiteral("jpg");
    }
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
        return QStringLiteral("png");
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return QStringLiteral("gif");
    }
    // A Windows bitmap starts with "BM" and a 14-byte file header.
    if (bytes.startsWith("BM") && bytes.size() >= 14) {
        return QStringLiteral("bmp");
    }
    return {};
}

}  // namespace data
