#pragma once

#include <QString>

namespace data {

class Connection;

// What a subject's mock paper is set to when its table is first made: the published papers of
// the licence, 空中航法 25 questions in two hours, every other subject 20 in 40 minutes, 70 points
// out of 100 to pass.
struct PaperDefaults {
    int question_count = 20;
    int minutes = 40;
    int pass_mark = 70;
};
PaperDefaults paper_defaults(const QString& subject);

// Makes the paper's two tables when the file lacks them and fills the settings with the
// defaults for every subject. The caller holds the transaction.
void create_paper_tables(Connection& connection);
bool has_paper_tables(Connection& connection);

}  // namespace data
