#pragma once

#include <QVariant>

namespace practice {

// The one reading of a stored 正解: the choice (1..choice_count) it names, or 0 when it names
// none of the question's choices (NULL, text, 0, a fraction, a choice the question lacks). A digit
// stored as text reads as well as a number, as the database's loose typing allows both.
int answer_key(const QVariant& stored_correct, int choice_count);

}  // namespace practice
