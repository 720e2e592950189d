#include "core/data/picture_type.h"

namespace data {

namespace {

// Steps over a run of GIF data sub-blocks (each a length byte and that many bytes, ended by an
// empty one); false when the bytes end first.
bool skip_gif_sub_blocks(const QByteArray& b, qsizetype& p) {
    while (p < b.size()) {
        const int n = quint8(b[p++]);
        if (n == 0) {
            return true;
        }
        p += n;
    }
    return false;
}

// A GIF's blocks from its screen descriptor to its trailer: only what follows the signature
// tells a picture from a text that merely begins with "GIF89a" (an HTML page, say).
bool gif_blocks_are_whole(const QByteArray& b) {
    if (b.size() < 13) {
        return false;
    }
    const int screen_flags = quint8(b[10]);
    qsizetype p = 13 + ((screen_flags & 0x80) ? 3 * (qsizetype(1) << ((screen_flags & 7) + 1)) : 0);
    while (p < b.size()) {
        const int introducer = quint8(b[p++]);
        if (introducer == 0x3B) {  // trailer
            return true;
        }
        if (introducer == 0x21) {  // extension: its label, then sub-blocks
            ++p;
        } else if (introducer == 0x2C) {  // image: descriptor, colour table, LZW code size, data
            if (p + 9 > b.size()) {
                return false;
            }
            const int image_flags = quint8(b[p + 8]);
            p += 9 + ((image_flags & 0x80) ? 3 * (qsizetype(1) << ((image_flags & 7) + 1)) : 0) + 1;
        } else {
            return false;
        }
        if (!skip_gif_sub_blocks(b, p)) {
            return false;
        }
    }
    return false;
}

}  // namespace

QString picture_extension(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        return QStringLiteral("jpg");
    }
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
        return QStringLiteral("png");
    }
    if ((bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) && gif_blocks_are_whole(bytes)) {
        return QStringLiteral("gif");
    }
    // A Windows bitmap starts with "BM" and a 14-byte file header.
    if (bytes.startsWith("BM") && bytes.size() >= 14) {
        return QStringLiteral("bmp");
    }
    return {};
}

}  // namespace data
