#pragma once

#include <QString>

#include "core/common/dealt_question.h"

namespace data {
class Recordset;
}

namespace practice {

// Whether the 解説 window opens after each right answer: the settings row's 解説表示, on until
// the trainee turns it off (a file that never stored it reads as on).
bool explanations_shown(const data::Recordset& settings);

// What the 解説 window shows for the question just answered. A question without an explanation
// says so in `text` (then `explained` is false), so that the window always names the question it
// speaks of and never keeps the one before.
struct ExplanationShown {
    QString heading;  // "問題 12（例題番号 101）の解説"
    QString text;     // with its mark-up, as the question text
    QString source;   // "根拠: …", empty when none is given
    bool explained = false;
};

inline const QString no_explanation_note = QStringLiteral("この問題には解説がありません。");

ExplanationShown explanation_of(const DealtQuestion& q);

}  // namespace practice
