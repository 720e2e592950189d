/*
 * Turns the settings row and a dealt question into what the 解説 window shows: whether it opens at
 * all, and its heading, text and source line.
 */
#include "core/practice/explanation.h"

#include "core/data/recordset.h"
#include "core/data/schema.h"

namespace practice {

bool explanations_shown(const data::Recordset& settings) {
    if (!settings.has_field(data::field::show_explanation)) {
        return true;
    }
    const QVariant v = settings.value(data::field::show_explanation);
    // A stored null counts as on, like a missing field; only a stored false turns the window off.
    return v.isNull() || settings.flag(data::field::show_explanation);
}

ExplanationShown explanation_of(const DealtQuestion& q) {
    ExplanationShown shown;
    shown.heading = "問題 " + q.number + (q.example_number.isEmpty() ? QString() : "（例題番号 " + q.example_number + "）") +
                    "の解説";
    shown.explained = !q.explanation.trimmed().isEmpty();
    shown.text = shown.explained ? q.explanation : no_explanation_note;
    if (!q.source.trimmed().isEmpty()) {
        shown.source = "根拠: " + q.source;
    }
    return shown;
}

}  // namespace practice
