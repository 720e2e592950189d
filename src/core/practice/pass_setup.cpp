/*
 * Opens the question set a pass runs over and resets its marks by pass kind, then narrows or
 * reorders the rows to the identities the setup names.
 */
#include "core/practice/pass_setup.h"

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/practice/run_marks.h"

namespace practice {

std::unique_ptr<data::Recordset> open_pass_questions(data::Connection& connection, const QString& subject,
                                                     const PassSetup& setup) {
    std::unique_ptr<data::Recordset> questions;
    switch (setup.kind) {
        case PassSetup::Kind::wrong_again:
            // Only checked rows are opened and put in number order. Only their wrong marks are
            // reset, so skip marks stay.
            questions = data::open_recordset(connection, subject, data::RowFilter::checked_only);
            questions->sort(data::field::number);
            reset_marks(connection, *questions, MarkReset::wrong_only);
            break;
        case PassSetup::Kind::weak:
        case PassSetup::Kind::bookmarked:
            questions = data::open_recordset(connection, subject);
            // The whole subject starts clear, so that a wrong-again pass afterwards holds only
            // this pass's wrong answers.
            reset_marks(connection, *questions, MarkReset::wrong_and_skipped);
            // The reset runs before keep_only, so marks clear across the whole subject. The
            // identities come from an unordered set, so the rows keep the recordset's own order.
            questions->keep_only(data::field::question_id, setup.questions);
            break;
        case PassSetup::Kind::review:
        case PassSetup::Kind::found:
            questions = data::open_recordset(connection, subject);
            reset_marks(connection, *questions, MarkReset::wrong_and_skipped);
            // The kept rows follow review_order's sequence, which a review or found pass deals in
            // as it stands.
            questions->keep_in_order(data::field::question_id, setup.review_order);
            break;
        case PassSetup::Kind::whole:
            questions = data::open_recordset(connection, subject);
            reset_marks(connection, *questions, MarkReset::wrong_and_skipped);
            break;
    }
    return questions;
}

}  // namespace practice
