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

// A Yes/No field's value: any non-zero number (or "true") is True; NULL and 0 are False.
bool stored_flag(const QVariant& stored);

// A stored value as text: a number in its shortest exact form, NULL as the empty text.
QString stored_text(const QVariant& stored);

}  // namespace data
