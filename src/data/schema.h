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
// subject tables
inline const QString number = QStringLiteral("番号");
inline const QString example_number = QStringLiteral("例題番号");
inline const QString question = QStringLiteral("問題");
inline const QString correct = QStringLiteral("正解");
inline const QString figure = QStringLiteral("図");
inline const QString fixed_pitch = QStringLiteral("等幅フォント");
inline const QString check = QStringLiteral("チェック");
inline const QString skip = QStringLiteral("スキップ");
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

// Double-quotes an identifier taken from the fixed lists above.
QString quoted(const QString& identifier);

// What one of the six tables lacks in the file: empty when it is there with every field of the
// lists above, {table_name} when the table itself is missing, otherwise the missing fields. Reads
// only the schema, never a row. Fields and tables that a start-up upgrade adds to older files
// belong in lists of their own, not in the two above, or older files would be refused.
QStringList missing_schema(Connection& connection, const QString& table_name);

// Creates the six tables in an empty database.
void create_tables(Connection& connection);

}  // namespace data
