#include "practice/question_display.h"

#include <QLabel>
#include <QTextCursor>
#include <vector>

#include "data/recordset.h"
#include "data/schema.h"
#include "practice/markup.h"
#include "ui/colour.h"
#include "ui/colour_button.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/rich_text_box.h"
#include "ui/twips.h"

namespace practice {

namespace {
constexpr int first_row_top = 3360;
constexpr int row_spacing = 840;
constexpr int answer_button_left = 480;
constexpr int answer_button_size = 495;
constexpr int answer_label_left = 1320;
constexpr int answer_label_width = 9975;

int row_top(int row) { return ui::twips(first_row_top + (row - 1) * row_spacing); }
}  // namespace

ui::ColourButton* make_answer_button(QWidget* parent, int k) {
    QFont answer_font(ui::proportional_font);
    answer_font.setPointSizeF(14.25);
    answer_font.setBold(true);
    auto* button = new ui::ColourButton(QString::number(k), parent);
    button->setFont(answer_font);
    button->setGeometry(ui::twips(answer_button_left), row_top(k), ui::twips(answer_button_size),
                        ui::twips(answer_button_size));
    button->setToolTip(QString(" キー %1 ").arg(k));
    return button;
}

QLabel* make_choice_label(QWidget* parent, int k) {
    QFont font(ui::proportional_font, 11);
    font.setPointSizeF(11.25);
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // question data is shown as written, never as markup
    label->setFont(font);
    label->setMouseTracking(true);  // moves over a label clear the highlight
    label->setText(QString("回答%1").arg(k));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(ui::twips_rect(answer_label_left, first_row_top, answer_label_width, 495));
    ui::set_back_colour(label, Qt::white);
    return label;
}

void style_choice_label(QLabel* label, data::Recordset& settings) {
    ui::set_text_colour(label, ui::colour_from_value(settings.value(data::field::answer_colour).toLongLong()));
    const double size = settings.value(data::field::font_size).toString().trimmed().toDouble();
    QFont f = label->font();
    if (size > 0) {
        f.setPointSizeF(size);
    }
    label->setFont(f);
}

void set_choice_font(QLabel* label, bool fixed_pitch) {
    QFont f = label->font();
    f.setFamily(fixed_pitch ? ui::fixed_pitch_font : ui::proportional_font);
    label->setFont(f);
}

void place_answer_row(ui::ColourButton* button, QLabel* label, int row) {
    button->move(button->x(), row_top(row));
    button->setText(QString::number(row));
    fit_choice_label(button, label);
}

void fit_choice_label(const ui::ColourButton* button, QLabel* label) {
    const int width = ui::twips(answer_label_width);
    const int height = std::max(label->heightForWidth(width), label->fontMetrics().height());
    label->setGeometry(label->x(), button->y() + button->height() / 2 - height / 2, width, height);
}

void render_question(ui::RichTextBox* box, const QString& source, data::Recordset& settings) {
    auto colour = [&](const QString& f) { return ui::colour_from_value(settings.value(f).toLongLong()); };
    const RenderedText shown = cut_to_length(render_markup(source));

    QTextCharFormat base;
    const double size = settings.value(data::field::font_size).toString().trimmed().toDouble();
    if (size > 0) {
        base.setFontPointSize(size);
    }
    base.setFontFamilies({ui::proportional_font});
    base.setForeground(colour(data::field::question_colour));
    QTextCharFormat blank;
    blank.setForeground(colour(data::field::blank_colour));
    if (settings.flag(data::field::blank_bold)) {
        blank.setFontWeight(QFont::Bold);
    }
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    underline.setForeground(colour(data::field::underline_colour));
    if (settings.flag(data::field::underline_bold)) {
        underline.setFontWeight(QFont::Bold);
    }

    // The whole text goes in as one edit, run by run with its format, so the box lays it out
    // once rather than after every emphasis.
    QTextCharFormat blank_format = base;
    blank_format.merge(blank);
    QTextCharFormat underline_format = base;
    underline_format.merge(underline);
    struct Run {
        int start;
        int end;
        const QTextCharFormat* format;
    };
    std::vector<Run> runs;
    for (const TextSpan& span : shown.blanks) {
        runs.push_back({span.start, span.start + span.length, &blank_format});
    }
    for (const TextSpan& span : shown.underlines) {
        runs.push_back({span.start, span.start + span.length, &underline_format});
    }
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(base);
    int at = 0;
    for (const Run& run : runs) {  // spans come in text order and never overlap
        cursor.insertText(shown.text.mid(at, run.start - at), base);
        cursor.insertText(shown.text.mid(run.start, run.end - run.start), *run.format);
        at = run.end;
    }
    cursor.insertText(shown.text.mid(at), base);
    cursor.endEditBlock();
    box->setTextCursor(QTextCursor(box->document()));
    box->show();
}

}  // namespace practice
