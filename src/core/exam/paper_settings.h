#pragma once

#include <QString>
#include <vector>

#include "core/data/schema.h"

namespace exam {

// The paper's tables and fields, by the names the store gives them.
namespace table = data::table;
namespace field = data::field;

// How a paper of one subject is set: how many questions, how long, and the mark that passes.
struct PaperSettings {
    static constexpr int max_questions = 200;
    static constexpr int max_minutes = 600;

    int question_count = 20;
    int minutes = 40;
    int pass_mark = 70;  // out of 100

    bool operator==(const PaperSettings&) const = default;
    // Within the ranges the settings dialog offers.
    bool valid() const;
};

// The published papers of the licence (the values the store fills its table with when it makes
// it): 空中航法 25 questions in two hours, every other subject 20 in 40 minutes, 70 points out of
// 100 to pass.
PaperSettings default_paper_settings(const QString& subject);

// The stored settings of a subject; the defaults when its row is missing or unreadable.
PaperSettings read_paper_settings(data::Connection& connection, const QString& subject);
// Stores the settings of a subject (replacing its row). Invalid settings are a DataError.
void save_paper_settings(data::Connection& connection, const QString& subject, const PaperSettings& settings);

}  // namespace exam
