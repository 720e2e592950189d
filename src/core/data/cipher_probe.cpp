#include "core/data/cipher_probe.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <optional>
#include <openssl/evp.h>

namespace data {

namespace {

// The file layout of the SQLCipher 3 library the program links: a 16-byte salt at the start of the
// file; per page the encrypted body, a 16-byte IV and a 20-byte HMAC-SHA1, the IV and code in a
// reserve of 48 bytes; the page key from PBKDF2-HMAC-SHA1 over 64000 rounds (or the raw key
// itself), the HMAC key from the page key over 2 rounds with the salt masked by 0x3a; the code
// covers body and IV followed by the page number in little-endian order.
constexpr int salt_size = 16;
constexpr int iv_size = 16;
constexpr int hmac_size = 20;
constexpr int reserve_size = 48;
constexpr int key_size = 32;
constexpr int key_rounds = 64000;
constexpr int hmac_key_rounds = 2;
constexpr char hmac_salt_mask = 0x3a;

// OpenSSL's PBKDF2, the same derivation SQLCipher itself runs; empty when it fails.
QByteArray pbkdf2_sha1(const QByteArray& password, const QByteArray& salt, int rounds, int length) {
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), rounds,
                               length, reinterpret_cast<unsigned char*>(out.data())) != 1) {
        return {};
    }
    return out;
}

// The key itself when the password is SQLCipher's raw form (x' and 64 hexadecimal digits ');
// such a key skips the derivation.
std::optional<QByteArray> raw_key(const QString& password) {
    static const QRegularExpression raw(QStringLiteral("^[xX]'([0-9a-fA-F]{64})'$"));
    const QRegularExpressionMatch match = raw.match(password);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return QByteArray::fromHex(match.captured(1).toLatin1());
}

bool page_is_authentic(const QByteArray& page, quint32 number, const QByteArray& hmac_key) {
    const int body = page.size() - reserve_size + iv_size;  // the encrypted body and the IV
    QMessageAuthenticationCode mac(QCryptographicHash::Sha1, hmac_key);
    mac.addData(page.constData(), body);
    const char le[4] = {char(number), char(number >> 8), char(number >> 16), char(number >> 24)};
    mac.addData(le, 4);
    return mac.result() == page.mid(body, hmac_size);
}

}  // namespace

KeyFit key_fits_later_page(const QString& path, const QString& password) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return KeyFit::unknown;
    }
    const QByteArray salt = file.read(salt_size);
    if (salt.size() != salt_size) {
        return KeyFit::unknown;
    }
    QByteArray hmac_salt = salt;
    for (char& c : hmac_salt) {
        c = char(c ^ hmac_salt_mask);
    }
    QByteArray hmac_key;  // derived once, only when there is a page to check
    bool checked = false;
    for (const int page_size : {4096, 1024}) {
        if (file.size() < 2 * qint64(page_size) || !file.seek(page_size)) {
            continue;
        }
        const QByteArray page = file.read(page_size);
        if (page.size() != page_size) {
            continue;
        }
        if (hmac_key.isEmpty()) {
            const QByteArray key = raw_key(password).value_or(pbkdf2_sha1(password.toUtf8(), salt, key_rounds, key_size));
            hmac_key = key.isEmpty() ? QByteArray() : pbkdf2_sha1(key, hmac_salt, hmac_key_rounds, key_size);
            if (hmac_key.isEmpty()) {
                return KeyFit::unknown;
            }
        }
        checked = true;
        if (page_is_authentic(page, 2, hmac_key)) {
            return KeyFit::fits;
        }
    }
    return checked ? KeyFit::fails : KeyFit::unknown;
}

}  // namespace data
