#pragma once

namespace data {
class Connection;
class Recordset;
}  // namespace data

namespace practice {

// How the marks of a question set are put back before a pass.
enum class MarkReset {
    wrong_only,          // a redo pass: チェック cleared, スキップ kept
    wrong_and_skipped,   // a new run: チェック and スキップ cleared
    renumber_and_clear,  // a subject chosen from the menu: also 番号 = 1..N in the present order
};

// Walks the whole set once, in one transaction, and leaves the cursor at its end.
void reset_marks(data::Connection& connection, data::Recordset& questions, MarkReset how);

}  // namespace practice
