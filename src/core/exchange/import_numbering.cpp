/*
 * Works out how values become stored in a NUMERIC column, keeps such values compactly, and numbers
 * the rows an import leaves behind. stored_as_numeric gives an integer, a real or the original
 * text. OrderValues keeps exactly representable numbers as doubles and every other value in a side
 * list, and falls back to data::compare_stored when either value is not a plain double.
 * ImportNumbering sorts the file's rows and the untouched present rows together using these
 * comparisons and numbers them 1..N.
 */
#include "core/exchange/import_numbering.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/data/value_order.h"

namespace exchange {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a double holds every integer up to this size exactly.
constexpr qint64 exact_in_double = qint64(1) << 53;

}  // namespace

QVariant stored_as_numeric(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    // Blanks are trimmed at both ends, so " 12 " becomes 12. Text that is not a number is returned
    // untrimmed.
    while (p < end && is_space(*p)) {
        ++p;
    }
    while (end > p && is_space(end[-1])) {
        --end;
    }
    // [sign] digits [. digits] [e [sign] digits], at least one digit before the exponent.
    const char* at = p;
    if (at < end && (*at == '+' || *at == '-')) {
        ++at;
    }
    int digits = 0;
    bool integer = true;
    while (at < end && is_digit(*at)) {
        ++at;
        ++digits;
    }
    if (at < end && *at == '.') {
        integer = false;
        ++at;
        while (at < end && is_digit(*at)) {
            ++at;
            ++digits;
        }
    }
    // With no digit, values such as "+", "." or "e5" stay text.
    if (digits == 0) {
        return text;
    }
    if (at < end && (*at == 'e' || *at == 'E')) {
        integer = false;
        ++at;
        if (at < end && (*at == '+' || *at == '-')) {
            ++at;
        }
        int exponent_digits = 0;
        while (at < end && is_digit(*at)) {
            ++at;
            ++exponent_digits;
        }
        // An exponent needs digits, so "1e" stays text.
        if (exponent_digits == 0) {
            return text;
        }
    }
    // Anything left over after the number, as in "12a", makes the whole value text.
    if (at != end) {
        return text;
    }
    const std::string number(p, end);
    if (integer) {
        errno = 0;
        char* stop = nullptr;
        const long long value = std::strtoll(number.c_str(), &stop, 10);
        // An integer too large for long long sets errno and falls through to strtod. For example,
        // "9999999999999999999" becomes about 1e19, which is beyond the bound below and so stays a
        // double.
        if (errno == 0 && stop == number.c_str() + number.size()) {
            return qint64(value);
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // A real that is a whole number in the integers' range is kept as the integer.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18) {
        return qint64(value);
    }
    return value;
}

void OrderValues::add(const QVariant& stored) {
    if (stored.isValid() && !stored.isNull()) {
        switch (stored.typeId()) {
            case QMetaType::Double:
                // NaN is what marks an entry kept in others_, so a stored NaN goes there too.
                if (!std::isnan(stored.toDouble())) {
                    plain_.push_back(stored.toDouble());
                    return;
                }
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                // Integers beyond 2^53 are kept as QVariant, because neighbouring values would
                // otherwise become equal doubles.
                if (const qint64 v = stored.toLongLong(); v >= -exact_in_double && v <= exact_in_double) {
                    plain_.push_back(double(v));
                    return;
                }
                break;
            default:
                break;
        }
    }
    // Indices are appended in increasing order, so others_ stays sorted by index, which the
    // lower_bound in other() depends on.
    others_.emplace_back(plain_.size(), stored);
    plain_.push_back(std::numeric_limits<double>::quiet_NaN());
}

void OrderValues::shrink_to_fit() {
    plain_.shrink_to_fit();
    others_.shrink_to_fit();
}

const QVariant* OrderValues::other(size_t i) const {
    if (!std::isnan(plain_[i])) {
        return nullptr;
    }
    const auto it = std::lower_bound(others_.begin(), others_.end(), i,
                                     [](const std::pair<size_t, QVariant>& o, size_t k) { return o.first < k; });
    return &it->second;
}

QVariant OrderValues::value(size_t i) const {
    const QVariant* o = other(i);
    return o ? *o : QVariant(plain_[i]);
}

int OrderValues::compare(size_t i, const OrderValues& b, size_t j) const {
    const double x = plain_[i];
    const double y = b.plain_[j];
    // Two plain doubles are compared directly; only a pair that includes a kept value goes through
    // compare_stored.
    if (!std::isnan(x) && !std::isnan(y)) {
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return data::compare_stored(value(i), b.value(j));
}

ImportNumbering::ImportNumbering(const OrderValues& file_examples, qint64 base, const std::vector<Present>& present) {
    const size_t n = file_examples.size();
    // The 番号 and row id each remaining present row brings into the order, and the 例題番号 of
    // those the file does not hold.
    OrderValues numbers;
    OrderValues staying_examples;
    std::vector<qint64> rowids;
    std::vector<qint32> present_of_file(n, -1);
    std::vector<qint32> staying;  // present index of each staying row, in the order of staying_examples
    for (size_t k = 0; k < present.size(); ++k) {
        const Present& p = present[k];
        numbers.add(p.number);
        rowids.push_back(p.rowid);
        // A present row updated by the file is ordered under that file row's entry with the file's
        // 例題番号. Only rows the file does not hold get their own entries.
        if (p.file_row >= 0) {
            present_of_file[size_t(p.file_row)] = qint32(k);
        } else {
            staying_examples.add(p.example_number);
            staying.push_back(qint32(k));
        }
    }
    // One entry per remaining row: the file's rows 0..n-1, then the staying rows n, n+1, ...
    std::vector<qint32> order(n + staying.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = qint32(i);
    }
    // The present row behind an entry, or -1 for a new question.
    auto present_of = [&](qint32 e) -> qint32 {
        // File entries map through present_of_file, which is -1 for a new question. Staying
        // entries map to their index in present.
        return size_t(e) < n ? present_of_file[size_t(e)] : staying[size_t(e) - n];
    };
    auto compare_examples = [&](qint32 a, qint32 b) {
        const OrderValues& va = size_t(a) < n ? file_examples : staying_examples;
        const OrderValues& vb = size_t(b) < n ? file_examples : staying_examples;
        const size_t ia = size_t(a) < n ? size_t(a) : size_t(a) - n;
        const size_t ib = size_t(b) < n ? size_t(b) : size_t(b) - n;
        return va.compare(ia, vb, ib);
    };
    auto before = [&](qint32 a, qint32 b) {
        if (const int c = compare_examples(a, b); c != 0) {
            return c < 0;
        }
        const qint32 pa = present_of(a);
        const qint32 pb = present_of(b);
        if (pa < 0 && pb < 0) {
            // Entries are file indices here, so new questions with equal 例題番号 keep file order.
            return a < b;  // new questions: base + 1, base + 2, ... in file order
        }
        // A new question's 番号 is above every present integer 番号; its row comes after every
        // present row.
        const QVariant na = pa < 0 ? QVariant(base + 1 + a) : numbers.value(size_t(pa));
        const QVariant nb = pb < 0 ? QVariant(base + 1 + b) : numbers.value(size_t(pb));
        if (const int c = data::compare_stored(na, nb); c != 0) {
            return c < 0;
        }
        // The maximum row id puts a new question after a present row when their 番号 also tie.
        const qint64 ra = pa < 0 ? std::numeric_limits<qint64>::max() : rowids[size_t(pa)];
        const qint64 rb = pb < 0 ? std::numeric_limits<qint64>::max() : rowids[size_t(pb)];
        return ra < rb;
    };
    std::sort(order.begin(), order.end(), before);
    file_numbers_.assign(n, 0);
    for (size_t at = 0; at < order.size(); ++at) {
        // Numbers are sort positions from 1. For example, an order of [staying s, file 0, file 1]
        // gives s the number 1, file row 0 the number 2 and file row 1 the number 3.
        const qint64 number = qint64(at) + 1;
        const qint32 e = order[at];
        if (size_t(e) < n) {
            file_numbers_[size_t(e)] = number;
        } else {
            const Present& p = present[size_t(staying[size_t(e) - n])];
            // A staying row is recorded only when its stored 番号 is not already the integer it
            // would receive.
            if (!data::holds_integer(p.number, number)) {
                present_changes_.emplace_back(p.rowid, number);
            }
        }
    }
}

}  // namespace exchange
