/*
 * Shows one stored question for review. It opens the subject's recordset, keeps only the
 * question's id and, when exactly one record remains, reads it into a DealtQuestion and shows it
 * through a QuestionView with its buttons disabled and the correct choice's label tinted. A figure
 * that decodes is placed to the right of the fixed-size question area, and the dialog widens by
 * its width plus a margin. With no record, only a heading saying so is shown.
 */
#include "gui/study/question_review.h"

#include <QLabel>

#include "core/app/app_context.h"
#include "core/data/question_reading.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/question/figure_window.h"
#include "gui/question/question_view.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/shapes.h"
#include "gui/widgets/twips.h"

namespace study {

namespace {
using ui::twips;
using ui::twips_rect;

// The question area in twips. The dialog is this tall, and this wide plus any figure.
constexpr int area_width = 11910;
constexpr int area_height = 8205;
constexpr int figure_side = 6000;  // the figure is scaled down to fit this square beside the question
// Back colour of the correct choice's label; every other label is white.
const QColor right_back(192, 255, 192);
}  // namespace

QuestionReview::QuestionReview(app::AppContext& context, const QString& subject, qint64 question_id,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName("question_review");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    data::Recordset& settings = context.settings();
    auto colour = [&](const QString& f) { return ui::colour_from_value(settings.value(f).toLongLong()); };

    question_ = data::open_recordset(*context.db_connection, subject);
    question_->keep_only(data::field::question_id, {question_id});
    // Any count other than one, whether zero or more, counts as not found.
    found_ = question_->record_count() == 1;

    auto* surface = new ui::MoveSurface(this);
    surface->setObjectName("review_surface");
    ui::set_back_colour(this, colour(data::field::screen_colour));
    ui::set_back_colour(surface, colour(data::field::screen_colour));
    // left is 0, so the area stands where the practice window has it.
    view = new practice::QuestionView(surface, 0, "choice_%1");
    // The theme is applied before show_question so that the rows are laid out for the theme's text
    // size.
    view->apply_theme(settings);

    QFont label_font(ui::proportional_font);
    label_font.setPointSizeF(11);
    // Both labels show their caption in their text, so a screen reader hears them whole.
    heading = new QLabel(surface);
    heading->setObjectName("heading");
    heading->setFont(label_font);
    heading->setGeometry(twips_rect(480, 270, 10945, 330));
    answer_info = new QLabel(surface);
    answer_info->setObjectName("answer_info");
    answer_info->setFont(label_font);
    answer_info->setGeometry(twips_rect(480, 7500, 6000, 400));
    for (QLabel* label : {heading, answer_info}) {
        label->setTextFormat(Qt::PlainText);
        ui::set_text_colour(label, colour(data::field::question_colour));
    }

    close_button = new ui::ColourButton("閉じる", surface);
    close_button->setObjectName("close_button");
    close_button->setAccessibleName("閉じる");
    close_button->setFont(QFont(ui::proportional_font, 11));
    // Right-aligned inside the area with a 480-twip margin: its left edge is 11910 − 480 − 1800 =
    // 9630 twips.
    close_button->setGeometry(twips_rect(area_width - 480 - 1800, 7440, 1800, 495));
    close_button->set_back_colour(ui::colour_from_text(settings.text(data::field::button_off)));
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);

    // A child of the dialog, not of the surface, because it stands beyond the area's width.
    figure = new QLabel(this);
    figure->setObjectName("figure");
    figure->setAccessibleName("図");
    figure->setAlignment(Qt::AlignCenter);
    figure->hide();

    // Starts at the area's width and grows by the figure's width plus a 480-twip margin.
    int width = twips(area_width);
    if (!found_) {
        setWindowTitle(" 問題の確認");
        heading->setText("この問題は問題集にありません");
        view->hide_question();
        answer_info->hide();
    } else {
        const practice::DealtQuestion q = data::read_question(*question_, 0);
        setWindowTitle(" 問題の確認 【" + subject + "】 例題番号 " + q.example_number);
        heading->setText(QString("例題番号 %1　【%2】").arg(q.example_number, subject));
        view->show_question(q, settings);
        for (int k = 1; k <= q.choice_count; ++k) {
            view->button(k)->setEnabled(false);  // shown for review: nothing is answered here
            ui::set_back_colour(view->label(k), k == q.correct ? right_back : QColor(Qt::white));
            view->label(k)->setAccessibleDescription(k == q.correct ? "正解" : QString());
        }
        // Reports the row the correct choice was dealt to, through row_of. A correct value of 0 or
        // less shows 未登録.
        answer_info->setText("正解 " + (q.correct > 0 ? QString::number(q.row_of(q.correct)) : QString("未登録")));
        const QImage picture = practice::decode_figure(question_->value(data::field::figure).toByteArray());
        if (!picture.isNull()) {
            const QSize side(twips(figure_side), twips(figure_side));
            // Only pictures larger than the square are scaled, keeping their aspect. A picture
            // twice the square's width and as tall as the square comes out the square's width and
            // half its height.
            const QImage shown = picture.width() > side.width() || picture.height() > side.height()
                                     ? picture.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                     : picture;
            figure->setPixmap(QPixmap::fromImage(shown));
            figure->setGeometry(width, twips(765), shown.width() + twips(480), shown.height());
            figure->show();
            width += shown.width() + twips(480);
        }
    }
    // The surface keeps the area's size, and setFixedSize makes the dialog unresizable.
    surface->setGeometry(0, 0, twips(area_width), twips(area_height));
    setFixedSize(width, twips(area_height));
    // Focus starts on 閉じる, so Enter closes the dialog at once.
    close_button->setFocus();
}

QuestionReview::~QuestionReview() = default;

}  // namespace study
