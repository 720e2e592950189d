#pragma once

#include <QVariant>

namespace data {

// Orders two stored values the way SQLite orders them in a column with BINARY collation:
// NULL first, then numbers by value, then text by its UTF-8 bytes, then blobs by their bytes.
// Returns <0, 0 or >0.
int compare_stored(const QVariant& a, const QVariant& b);

// Equality as a lookup by "field = 'text'" sees it: a number and its decimal text are equal.
bool same_stored_value(const QVariant& stored, const QVariant& wanted);

// Whether a stored value is the whole number `n` as an integer, so that writing `n` would change
// nothing. NULL, text and reals are not.
bool holds_integer(const QVariant& stored, qint64 n);

}  // namespace data
