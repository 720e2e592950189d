#include "core/print/print_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// The ends of the first characters of a text, found as far as they are asked for: a surrogate
// pair is one character.
class CharacterEnds {
public:
    explicit CharacterEnds(const QString& text) : text_(text) {}
    // How many characters the text has, as far as it has been looked at and up to `wanted`.
    qsizetype reach(qsizetype wanted) {
        while (qsizetype(ends_.size()) < wanted && scanned_ < text_.size()) {
            scanned_ += (text_[scanned_].isHighSurrogate() && scanned_ + 1 < text_.size() &&
                         text_[scanned_ + 1].isLowSurrogate())
                            ? 2
                            : 1;
            ends_.push_back(scanned_);
        }
        return std::min(wanted, qsizetype(ends_.size()));
    }
    // UTF-16 units in the first `count` characters (count >= 1, already reached).
    qsizetype end_of(qsizetype count) const { return ends_[size_t(count - 1)]; }

private:
    const QString& text_;
    std::vector<qsizetype> ends_;
    qsizetype scanned_ = 0;
};

}  // namespace

qsizetype line_length(const QString& rest, double limit, const MeasureWidth& width, qsizetype guess) {
    // The line ends after the first character that takes it past the limit, or at the end of
    // the text. A line only grows wider as characters join it, so that character is found by
    // measuring a few lines of guessed lengths rather than the line after every character:
    // the caller's guess, or one from the width of the first character, then growing steps,
    // then halving.
    if (rest.isEmpty()) {
        return 0;
    }
    CharacterEnds ends(rest);
    const auto too_wide = [&](qsizetype count) { return width(rest.left(ends.end_of(count))) > limit; };
    // `fits` characters are known to fit (none counts as fitting: the first character is taken
    // whatever its width); `over` characters (0: not known yet) to be too wide.
    qsizetype fits = 0;
    qsizetype over = 0;
    if (guess < 1) {
        ends.reach(1);
        const double first = width(rest.left(ends.end_of(1)));
        if (first > limit) {
            return ends.end_of(1);
        }
        fits = 1;
        const double from_first = first > 0 ? std::floor(limit / first) + 1 : 2;
        guess = std::isfinite(from_first) ? qsizetype(std::clamp(from_first, 2.0, 1.0e9)) : 2;
    }
    // From the guess towards the break in steps of 1, 1, 2, 4, ... until it is passed: a guess
    // from the widths of the characters is seldom more than one or two out.
    qsizetype probe = ends.reach(guess);
    if (probe <= fits) {
        return rest.size();
    }
    qsizetype step = 1;
    int steps = 0;
    const auto next_step = [&] {
        if (++steps > 1) {
            step *= 2;
        }
    };
    if (too_wide(probe)) {
        over = probe;
        while (over - step > fits) {
            probe = over - step;
            if (!too_wide(probe)) {
                fits = probe;
                break;
            }
            over = probe;
            next_step();
        }
    } else {
        fits = probe;
        while (over == 0) {
            probe = ends.reach(fits + step);
            if (probe == fits) {
                return rest.size();
            }
            if (too_wide(probe)) {
                over = probe;
            } else {
                fits = probe;
                next_step();
            }
        }
    }
    while (over - fits > 1) {
        const qsizetype middle = fits + (over - fits) / 2;
        if (too_wide(middle)) {
            over = middle;
        } else {
            fits = middle;
        }
    }
    return ends.end_of(over);
}

qsizetype guess_line_length(const QString& rest, double limit, const CharacterWidth& character_width) {
    double line = 0;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < rest.size(); ++characters) {
        char32_t c = rest[i].unicode();
        if (rest[i].isHighSurrogate() && i + 1 < rest.size() && rest[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(rest[i], rest[i + 1]);
            ++i;
        }
        ++i;
        line += character_width(c);
        if (line > limit) {
            return characters + 1;
        }
    }
    return characters;
}

}  // namespace print
