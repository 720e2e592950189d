#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

#include "core/data/question_bank.h"
#include "core/data/statement.h"

namespace data {

// The settings row of a new database, field by field.
std::map<QString, QVariant> default_settings();

class Connection;

// The fields a question's file gives, in the order bind_question_content binds them: 例題番号, 問題,
// the choices 1 to 5, 正解, 図, 等幅フォント.
QStringList question_content_fields();

// Binds those fields of `q` to the parameters from `first` on; returns the next parameter.
int bind_question_content(Statement& statement, int first, const BankQuestion& q);

// The same fields of a row, read from the columns from `first` on of a statement that selects
// question_content_fields() in that order.
BankQuestion question_content(const Statement& statement, int first);

// Writes new questions into a subject table, each with its 番号 and with clear marks. With
// `with_identity` each row is given its 問題ID in the insert, so the identity trigger, meant for
// writers that leave it out, does not fire; an insert that breaks a constraint then rolls back
// the whole transaction (the caller's writing is all or nothing anyway), so that SQLite keeps no
// statement journal for each row.
class QuestionInserter {
public:
    QuestionInserter(Connection& connection, const QString& table_name, bool with_identity);
    void insert(const BankQuestion& q, qint64 number, qint64 identity = 0);

private:
    Statement insert_;
    bool with_identity_;
};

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
