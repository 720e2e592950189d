#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace data {

class Connection;

// Table and field names. These fixed lists are the only source of identifiers in SQL text.
namespace table {
inline const QString settings = QStringLiteral("設定");
inline const QString law = QStringLiteral("航空法規");
inline const QString communications = QStringLiteral("航空通信");
inline const QString navigation = QStringLiteral("空中航法");
inline const QString meteorology = QStringLiteral("航空気象");
inline const QString engineering = QStringLiteral("航空工学");
// Every answer given in a pass (added to older files at start-up).
inline const QString study_record = QStringLiteral("学習記録");
// The mock paper's settings per subject and its kept results (added to older files at start-up).
inline const QString paper_settings = QStringLiteral("模擬試験設定");
inline const QString paper_results = QStringLiteral("模擬試験結果");
// The ★ marks, by subject and question identity (added to older files at start-up).
inline const QString bookmarks = QStringLiteral("ブックマーク");
// Each subject's record replayed as far as it was last read, kept so that the next reading takes
// only the answers added since (added to older files at start-up).
inline const QString record_summary = QStringLiteral("学習集計");
}  // namespace table

namespace field {
// 設定
inline const QString data_version = QStringLiteral("問題バージョン");
inline const QString font_size = QStringLiteral("フォントサイズ");
inline const QString question_colour = QStringLiteral("問題色");
inline const QString answer_colour = QStringLiteral("解答色");
inline const QString screen_colour = QStringLiteral("画面色");
inline const QString blank_colour = QStringLiteral("空欄色");
inline const QString blank_bold = QStringLiteral("空欄ボールド");
inline const QString underline_colour = QStringLiteral("下線色");
inline const QString underline_bold = QStringLiteral("下線ボールド");
inline const QString button_on = QStringLiteral("ボタンON");
inline const QString button_off = QStringLiteral("ボタンOFF");
inline const QString error_character = QStringLiteral("エラーキャラ");
inline const QString launch_count = QStringLiteral("起動回数");
inline const QString question_order = QStringLiteral("出題順序");
// The chance of recall below which a question is due for review (added at start-up).
inline const QString desired_retention = QStringLiteral("目標記憶率");
// Whether the 解説 window opens after each right answer; NULL reads as on (added at start-up).
inline const QString show_explanation = QStringLiteral("解説表示");
// subject tables
inline const QString number = QStringLiteral("番号");
inline const QString example_number = QStringLiteral("例題番号");
inline const QString question = QStringLiteral("問題");
inline const QString correct = QStringLiteral("正解");
inline const QString figure = QStringLiteral("図");
inline const QString fixed_pitch = QStringLiteral("等幅フォント");
inline const QString check = QStringLiteral("チェック");
inline const QString skip = QStringLiteral("スキップ");
// A question's identity: kept through renumbering, compaction and edits (added at start-up).
inline const QString question_id = QStringLiteral("問題ID");
// Why the answer is right, in the question text's mark-up, and where that is written (added at
// start-up; NULL reads as none).
inline const QString explanation = QStringLiteral("解説");
inline const QString source = QStringLiteral("根拠");
// 学習記録 (its 問題ID is the question's identity)
inline const QString subject = QStringLiteral("科目");
inline const QString answered_at = QStringLiteral("日時");      // seconds since 1970 (UTC)
inline const QString answered_day = QStringLiteral("日付");     // local calendar day, Julian day number
inline const QString outcome = QStringLiteral("結果");          // 0 right, 1 wrong, 2 skipped
inline const QString seconds_spent = QStringLiteral("秒数");
// The choice (1 to 5, as the question stores them) picked first; empty for a skip and for the
// answers recorded before it was kept (added at start-up)
inline const QString picked_choice = QStringLiteral("選択");
// ブックマーク (its 科目 and 問題ID as in the record)
inline const QString marked_at = QStringLiteral("登録日時");  // seconds since 1970 (UTC)
// 学習集計 (keyed by 科目): the kept replay holds while 変更数, counted up by the record's triggers
// whenever the record changes other than by an answer added after 既読行, equals 反映数
inline const QString summary_changes = QStringLiteral("変更数");
inline const QString summary_seen_changes = QStringLiteral("反映数");
inline const QString summary_last_row = QStringLiteral("既読行");
inline const QString summary_content = QStringLiteral("内容");
// 模擬試験設定 and 模擬試験結果 (both keyed by 科目 as well)
inline const QString question_count = QStringLiteral("問題数");
inline const QString minutes = QStringLiteral("制限時間");
inline const QString pass_mark = QStringLiteral("合格点");
inline const QString taken_at = QStringLiteral("実施日時");
inline const QString score = QStringLiteral("得点");
inline const QString passed = QStringLiteral("合否");
inline const QString seconds_used = QStringLiteral("所要時間");
inline const QString correct_count = QStringLiteral("正解数");
// The five answer choices are stored in fields named "1" to "5".
inline QString choice(int k) { return QString::number(k); }
}  // namespace field

// The subject tables in the order the subject form lists them (top to bottom).
const std::array<QString, 5>& subject_tables_on_form();

bool is_subject_table(const QString& name);
bool is_known_table(const QString& name);
bool is_field_of(const QString& table_name, const QString& field_name);

QStringList settings_fields();
QStringList subject_fields();
// The fields of the tables a start-up upgrade adds (schema_upgrade.h).
QStringList study_record_fields();
QStringList paper_settings_fields();
QStringList paper_results_fields();
QStringList bookmarks_fields();
// The explanation columns every subject table is given at start-up (解説, 根拠).
QStringList explanation_fields();
QStringList record_summary_fields();
// The fields of a subject table that hold a question's texts and its figure (TEXT and BLOB, nearly
// all of a row's bytes): a cursor reads them only for the rows it visits.
QStringList large_subject_fields();
bool is_large_field(const QString& table_name, const QString& field_name);

// Double-quotes an identifier taken from the fixed lists above.
QString quoted(const QString& identifier);

// What one of the six tables lacks in the file: empty when it is there with every field of the
// lists above, {table_name} when the table itself is missing, otherwise the missing fields. Reads
// only the schema, never a row. Fields and tables that a start-up upgrade adds to older files
// belong in lists of their own, not in the two above, or older files would be refused.
QStringList missing_schema(Connection& connection, const QString& table_name);

// Creates the six tables of the first layout in an empty database; the later additions are made
// by add_missing_schema (schema_upgrade.h).
void create_tables(Connection& connection);

}  // namespace data
