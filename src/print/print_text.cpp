#include "print/print_text.h"

#include <cmath>

namespace print {

int print_mode_for(bool whole_set, bool with_answers) {
    return (whole_set ? 3 : 1) + (with_answers ? 1 : 0);
}

QString header_text(const QString& subject, int page, const QDateTime& when) {
    return "Soranote  -  " + subject + "  -  page " + QString::number(page) + "  (" +
           when.date().toString("MM-dd-yyyy") + "  " + when.time().toString("HH:mm") + ")";
}

QString field_text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

std::optional<QString> example_number_text(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    // Whole numbers print without a decimal point, as the practice window shows them.
    if (std::abs(number) < 9.0e15 && number == std::floor(number)) {
        return QString::number(qint64(number));
    }
    return QString::number(number, 'g', 15);
}

std::optional<QString> answer_line_text(const QVariant& example_number, const QVariant& correct) {
    const std::optional<QString> number = example_number_text(example_number);
    if (!number) {
        return std::nullopt;
    }
    return "（例題番号：" + *number + "　正解：" + field_text(correct).trimmed() + "）";
}

QString question_block_text(const QVariant& number, const QVariant& question) {
    return "【問題" + field_text(number) + "】 " + field_text(question);
}

QString choice_block_text(int k, const QVariant& choice) {
    return QString::number(k) + ". " + field_text(choice);
}

QStringList paragraphs(const QString& block) {
    QStringList result;
    QString current;
    for (qsizetype i = 0; i < block.size(); ++i) {
        const QChar c = block[i];
        if (c == '\r' || c == '\n') {
            result << current;
            current.clear();
            if (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n') {
                ++i;
            }
        } else {
            current += c;
        }
    }
    result << current;
    return result;
}

qsizetype line_length(const QString& rest, double limit, const MeasureWidth& width) {
    qsizetype taken = 0;
    while (taken < rest.size()) {
        // The test is made on the line before the character joins it, so a line may end up
        // wider than the limit by less than one character.
        if (taken > 0 && width(rest.left(taken)) > limit) {
            break;
        }
        taken +=
            (rest[taken].isHighSurrogate() && taken + 1 < rest.size() && rest[taken + 1].isLowSurrogate())
                ? 2
                : 1;
    }
    return taken;
}

}  // namespace print
