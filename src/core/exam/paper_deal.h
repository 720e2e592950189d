#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/exam/paper.h"

namespace data {
class Connection;
class Recordset;
}  // namespace data

namespace exam {

// What a paper is dealt from, read without the questions' texts or figures: how many questions the
// subject has, and the row of each question a paper may hold, in the subject's order (by number,
// as the practice cursor orders it). A paper holds a question only when its stored answer names
// one of its choices: one without could only ever be scored wrong, so it is left out.
struct PaperBank {
    int subject_size = 0;
    std::vector<qint64> dealable;  // rowids
};
PaperBank read_paper_bank(data::Connection& connection, const QString& subject);

// `wanted` questions drawn from the bank (all of them, shuffled, when there are fewer), each with
// its answer rows shuffled, and the rows of just those questions: question i of the paper stands
// at position i of `rows` (its `position`), where the figure window finds its figure. Only the
// dealt questions are read.
struct DealtPaper {
    std::vector<PaperQuestion> questions;
    std::unique_ptr<data::Recordset> rows;
};
DealtPaper deal_paper(data::Connection& connection, const QString& subject, const PaperBank& bank, int wanted,
                      practice::RandomSource& random);

}  // namespace exam
