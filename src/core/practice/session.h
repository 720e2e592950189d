#pragma once

#include <QString>
#include <memory>

#include "core/data/recordset.h"

namespace practice {

// The subject the trainee chose and its question set, which the practice window, the editor,
// printing and the figure window all work on, with the order the chooser asked for.
struct Session {
    QString current_subject;
    std::unique_ptr<data::Recordset> question_rs;
    bool order_by_number = true;

    void close_question_rs() { question_rs.reset(); }
};

}  // namespace practice
