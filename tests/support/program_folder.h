#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <vector>

#include "core/data/question_bank.h"

namespace testing_support {

inline const QString test_password = QStringLiteral("pelwintro");

// A question with predictable texts: "問題 n", choices "選択肢 n-k".
data::BankQuestion sample_question(int number, int correct = 1);

// `count` questions for each of the five subjects.
std::vector<data::BankSubject> sample_bank(int count);

// Writes at `path` a database as the first version wrote it: the six tables, no identities, no
// study record; `questions` questions per subject.
void write_first_layout_file(const QString& path, int questions);

// A program folder of its own for one test: soranote.ini and a question database built by
// the same code as the shipped one.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::vector<data::BankSubject>& bank = sample_bank(5),
                           const std::map<QString, QVariant>& settings_changes = {});
    QString path() const { return dir_.path(); }
    QString database() const;
    QString file(const QString& name) const;
    // SHA-1 of every file in the folder, to show that nothing was changed.
    QString fingerprint() const;

private:
    QTemporaryDir dir_;
};

}  // namespace testing_support
