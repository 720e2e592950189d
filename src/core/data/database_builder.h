#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

#include "core/data/question_bank.h"

namespace data {

// The settings row of a new database, field by field.
std::map<QString, QVariant> default_settings();

class Connection;
class Statement;

// The fields a question's file gives, in the order bind_question_content binds them: 例題番号, 問題,
// the choices 1 to 5, 正解, 図, 等幅フォント.
QStringList question_content_fields();

// Binds those fields of `q` to the parameters from `first` on; returns the next parameter.
int bind_question_content(Statement& statement, int first, const BankQuestion& q);

// Adds the questions of a subject to its table, each with its 番号 and with clear marks. `each`,
// when given, is called after every question with its number; it may throw to stop.
void insert_questions(Connection& connection, const BankSubject& subject,
                      const std::function<void(int)>& each = {});

// Writes a complete, keyed question database at `target`. The file appears only when it is
// complete: it is built beside the target under a temporary name and renamed into place, so a
// failure leaves no half-built database behind (and an existing target untouched).
void build_question_database(const QString& target, const QString& password,
                             const std::vector<BankSubject>& subjects,
                             const std::map<QString, QVariant>& settings = default_settings());

}  // namespace data
