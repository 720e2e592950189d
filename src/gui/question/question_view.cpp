#include "gui/question/question_view.h"

#include <QLabel>
#include <QTextCursor>
#include <algorithm>
#include <vector>

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/common/dealt_question.h"
#include "core/common/markup.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/rich_text_box.h"
#include "gui/widgets/shapes.h"
#include "gui/widgets/twips.h"

namespace practice {

namespace {
constexpr int first_row_top = 3360;
constexpr int row_spacing = 840;
constexpr int answer_button_left = 480;
constexpr int answer_button_size = 495;
constexpr int answer_label_left = 1320;
constexpr int answer_label_width = 9975;

int row_top(int row) { return ui::twips(first_row_top + (row - 1) * row_spacing); }

// The key that presses the button of a row; screen readers read it as the button's description.
QString key_tip(int row) { return QString(" キー %1 ").arg(row); }

ui::ColourButton* make_answer_button(QWidget* parent, int k) {
    QFont answer_font(ui::proportional_font);
    answer_font.setPointSizeF(14.25);
    answer_font.setBold(true);
    auto* button = new ui::ColourButton(QString::number(k), parent);
    button->setFont(answer_font);
    button->setGeometry(ui::twips(answer_button_left), row_top(k), ui::twips(answer_button_size),
                        ui::twips(answer_button_size));
    button->setToolTip(key_tip(k));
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

// Lays a choice label out beside its button, at the height its text now needs.
void fit_choice_label(const ui::ColourButton* button, QLabel* label) {
    const int width = ui::twips(answer_label_width);
    const int height = std::max(label->heightForWidth(width), label->fontMetrics().height());
    label->setGeometry(label->x(), button->y() + button->height() / 2 - height / 2, width, height);
}

// Moves a choice to `row` (1..5): the button captioned with the row number, the label centred on
// it at the height its text needs.
void place_answer_row(ui::ColourButton* button, QLabel* label, int row) {
    button->move(button->x(), row_top(row));
    button->setText(QString::number(row));
    button->setToolTip(key_tip(row));
    fit_choice_label(button, label);
}

}  // namespace

void QuestionView::render_text(const QString& source, data::Recordset& settings) {
    render_marked_text(text_, source, settings);
}

void render_marked_text(ui::RichTextBox* box, const QString& source, data::Recordset& settings, int limit) {
    auto colour = [&](const QString& f) { return ui::colour_from_value(settings.value(f).toLongLong()); };
    const RenderedText shown = cut_to_length(render_markup(source), limit);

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

QuestionView::QuestionView(QWidget* surface, int left, const QString& label_name) : QObject(surface) {
    frame_ = new ui::RectangleShape(surface);
    frame_->setObjectName(label_name.startsWith("lbl") ? "shape" : "question_frame");
    frame_->setGeometry(ui::twips_rect(left + 480, 765, 10945, 2415));
    text_ = new ui::RichTextBox(surface);
    text_->setObjectName("txt");
    text_->setGeometry(ui::twips_rect(left + 570, 825, 10815, 2295));
    text_->setAccessibleName("問題文");
    for (int k = 1; k <= 5; ++k) {
        QLabel* label = make_choice_label(surface, k);
        label->setObjectName(label_name.arg(k));
        label->move(label->x() + ui::twips(left), label->y());
        labels_[size_t(k)] = label;
        ui::ColourButton* button = make_answer_button(surface, k);
        button->move(button->x() + ui::twips(left), button->y());
        buttons_[size_t(k)] = button;
        connect(button, &QPushButton::clicked, this, [this, k] { emit choice_pressed(k); });
    }
}

void QuestionView::apply_theme(data::Recordset& settings) {
    auto colour = [&](const QString& f) { return ui::colour_from_value(settings.value(f).toLongLong()); };
    const QColor screen = colour(data::field::screen_colour);
    ui::set_back_colour(text_, screen);
    ui::set_back_colour(text_->viewport(), screen);
    frame_->set_line_colour(colour(data::field::question_colour));
    for (int k = 1; k <= 5; ++k) {
        style_choice_label(labels_[size_t(k)], settings);
        // A new size wraps the choice onto more or fewer lines: its row is laid out again now,
        // not at the next question.
        fit_choice_label(buttons_[size_t(k)], labels_[size_t(k)]);
    }
}

void QuestionView::show_question(const DealtQuestion& q, data::Recordset& settings) {
    const QColor answer = ui::colour_from_value(settings.value(data::field::answer_colour).toLongLong());
    for (int k = 1; k <= 5; ++k) {
        QLabel* label = labels_[size_t(k)];
        label->setText(cut_choice(q.choices[size_t(k)]));
        // The font is chosen before the row is laid out, so that the label is centred on its
        // button by the height it will really have.
        set_choice_font(label, q.fixed_pitch);
        place_answer_row(buttons_[size_t(k)], label, q.row_of(k) > 0 ? q.row_of(k) : k);
    }
    order_tab_by_row(q);
    render_text(q.text, settings);
    for (int k = 1; k <= 5; ++k) {
        const bool present = k <= q.choice_count;
        ui::set_text_colour(labels_[size_t(k)], answer);
        labels_[size_t(k)]->setVisible(present);
        buttons_[size_t(k)]->setVisible(present);
        buttons_[size_t(k)]->setEnabled(present && q.answerable());
    }
}

void QuestionView::order_tab_by_row(const DealtQuestion& q) {
    // Tab walks the buttons top to bottom: row 1 first, whichever choice was dealt to it. A
    // choice the question lacks goes last (it is hidden and Tab passes it by).
    std::vector<ui::ColourButton*> by_row;
    for (int row = 1; row <= 5; ++row) {
        if (const int k = q.choice_in_row(row); k > 0) {
            by_row.push_back(buttons_[size_t(k)]);
        }
    }
    for (int k = 1; k <= 5; ++k) {
        if (std::find(by_row.begin(), by_row.end(), buttons_[size_t(k)]) == by_row.end()) {
            by_row.push_back(buttons_[size_t(k)]);
        }
    }
    // Row 1's button keeps its place in the chain and the others follow it; since nothing else
    // that takes the keyboard stands between the five, they stay one block where they were.
    for (size_t i = 1; i < by_row.size(); ++i) {
        QWidget::setTabOrder(by_row[i - 1], by_row[i]);
    }
}

void QuestionView::hide_question() {
    for (int k = 1; k <= 5; ++k) {
        labels_[size_t(k)]->hide();
        buttons_[size_t(k)]->hide();
        buttons_[size_t(k)]->setEnabled(false);  // a hidden button still answers an assistive "press"
        buttons_[size_t(k)]->setText(QString::number(k));
        buttons_[size_t(k)]->setToolTip(key_tip(k));
    }
    text_->hide();
}

bool QuestionView::press_row(const DealtQuestion& q, int row) {
    const int k = q.choice_in_row(row);
    ui::ColourButton* b = k > 0 ? buttons_[size_t(k)] : nullptr;
    if (!b || !b->isVisible() || !b->isEnabled()) {
        return false;
    }
    b->click();
    return true;
}

}  // namespace practice
