#include "core/exam/paper_deal.h"

#include "core/data/question_reading.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/common/answer_key.h"

namespace exam {

std::vector<int> dealable_positions(const data::Recordset& questions) {
    std::vector<int> positions;
    for (int position = 0; position < questions.record_count(); ++position) {
        const QVariant fifth = questions.value_at(position, data::field::choice(5));
        const int choices = fifth.isNull() || fifth.toString().isEmpty() ? 4 : 5;
        if (practice::answer_key(questions.value_at(position, data::field::correct), choices) != 0) {
            positions.push_back(position);
        }
    }
    return positions;
}

std::vector<PaperQuestion> deal_paper(const data::Recordset& questions, const std::vector<int>& dealable,
                                      int wanted, practice::RandomSource& random) {
    std::vector<PaperQuestion> paper;
    // Every question is drawn first, then the rows of each are shuffled.
    for (int drawn : draw_positions(int(dealable.size()), wanted, random)) {
        PaperQuestion q;
        static_cast<practice::DealtQuestion&>(q) = data::read_question(questions, dealable[size_t(drawn)]);
        paper.push_back(std::move(q));
    }
    for (PaperQuestion& q : paper) {
        practice::shuffle_rows(q, random);
    }
    return paper;
}

}  // namespace exam
