#pragma once

#include <QString>
#include <vector>

namespace data {
class Connection;
}

namespace exam {

// Table and field names of the paper's settings and results. These are the only identifiers the
// paper's SQL is made from.
namespace table {
inline const QString paper_settings = QStringLiteral("模擬試験設定");
inline const QString paper_results = QStringLiteral("模擬試験結果");
}  // namespace table

namespace field {
inline const QString subject = QStringLiteral("科目");
inline const QString question_count = QStringLiteral("問題数");
inline const QString minutes = QStringLiteral("制限時間");
inline const QString pass_mark = QStringLiteral("合格点");
inline const QString taken_at = QStringLiteral("実施日時");
inline const QString score = QStringLiteral("得点");
inline const QString passed = QStringLiteral("合否");
inline const QString seconds_used = QStringLiteral("所要時間");
inline const QString correct_count = QStringLiteral("正解数");
}  // namespace field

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

// The published papers of the licence: 空中航法 25 questions in two hours, every other subject 20
// in 40 minutes, 70 points out of 100 to pass. Only used to fill the table when it is made.
PaperSettings default_paper_settings(const QString& subject);

// Makes the paper's two tables when the file lacks them and fills the settings with the
// defaults for every subject. The caller holds the transaction.
void create_exam_tables(data::Connection& connection);
bool has_exam_tables(data::Connection& connection);

// The stored settings of a subject; the defaults when its row is missing or unreadable.
PaperSettings read_paper_settings(data::Connection& connection, const QString& subject);
// Stores the settings of a subject (replacing its row). Invalid settings are a DataError.
void save_paper_settings(data::Connection& connection, const QString& subject, const PaperSettings& settings);

}  // namespace exam
