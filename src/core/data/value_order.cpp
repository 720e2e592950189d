/*
 * Compares and reads back values held the way a SQLite column holds them, as Qt variants. rank_of
 * sorts each value into NULL, number, text or blob, and compare_stored orders values by that rank
 * first, then within a rank by value or by raw bytes. The other functions each read one stored
 * value for a lookup, a write check, a Yes/No field or display, and none of them keeps state.
 */
#include "core/data/value_order.h"

#include <QLocale>

#include <QByteArray>
#include <cstring>

namespace data {

namespace {

// The numeric order of the ranks is the order compare_stored gives unlike kinds: NULL, then
// number, then text, then blob.
enum Rank { null_rank = 0, number_rank = 1, text_rank = 2, blob_rank = 3 };

Rank rank_of(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return null_rank;
    }
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::Bool:
            return number_rank;
        case QMetaType::QByteArray:
            return blob_rank;
        default:
            return text_rank;
    }
}

int compare_bytes(const QByteArray& a, const QByteArray& b) {
    // memcmp runs over the shorter length, then the shorter array sorts first: "ab" against "abc"
    // gives 0 on two bytes, then 2 < 3 gives -1.
    const int common = int(std::min(a.size(), b.size()));
    const int c = std::memcmp(a.constData(), b.constData(), size_t(common));
    if (c != 0) {
        return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compare_numbers(const QVariant& a, const QVariant& b) {
    // Only when neither side is a real are both read as qint64, so large integers keep full
    // precision; otherwise both are compared as doubles, e.g. 3 against 2.5 gives 1.
    if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

int compare_stored(const QVariant& a, const QVariant& b) {
    const Rank ra = rank_of(a);
    const Rank rb = rank_of(b);
    if (ra != rb) {
        return ra < rb ? -1 : 1;
    }
    switch (ra) {
        case null_rank:
            return 0;
        case number_rank:
            return compare_numbers(a, b);
        case text_rank:
            return compare_bytes(a.toString().toUtf8(), b.toString().toUtf8());
        case blob_rank:
            return compare_bytes(a.toByteArray(), b.toByteArray());
    }
    return 0;
}

bool same_stored_value(const QVariant& stored, const QVariant& wanted) {
    if (rank_of(stored) == null_rank || rank_of(wanted) == null_rank) {
        return false;
    }
    // If either side is a number, both are parsed as trimmed decimal text: stored 12 and wanted "
    // 12.0 " both read 12.0 and match. If either fails to parse, the plain text comparison below
    // decides.
    if (rank_of(stored) == number_rank || rank_of(wanted) == number_rank) {
        bool ok_stored = false;
        bool ok_wanted = false;
        const double x = stored.toString().trimmed().toDouble(&ok_stored);
        const double y = wanted.toString().trimmed().toDouble(&ok_wanted);
        if (ok_stored && ok_wanted) {
            return x == y;
        }
    }
    return stored.toString() == wanted.toString();
}

bool holds_integer(const QVariant& stored, qint64 n) {
    // Only a qint64 variant can match; an Int, a Double 3.0 or the text "3" gives false even when
    // the value equals n.
    return stored.typeId() == QMetaType::LongLong && stored.toLongLong() == n;
}

bool stored_flag(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return false;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Text "yes" parses as 0 and so reads False; " TRUE " or "2" read True.
        return s.compare("true", Qt::CaseInsensitive) == 0 || (s.toDouble() != 0.0);
    }
    return v.toDouble() != 0.0;
}

QString stored_text(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) {
        // FloatingPointShortest gives the fewest digits that read back to the same double, so 0.1
        // shows as "0.1".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return v.isNull() ? QString() : v.toString();
}

}  // namespace data
