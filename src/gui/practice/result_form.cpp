/*
 * Shows the counts of a finished pass and asks what comes next: redo the wrong questions, choose
 * another subject, or end the program. Eight labels in two columns hold the headings and their
 * values. Three colour buttons take the choice, and each lights in the ON colour from the settings
 * while the mouse is over it. Each button sets again_ before closing the dialog, and done() forces
 * it to false when the pass had no wrong answer.
 */
#include "gui/practice/result_form.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "gui/widgets/windows.h"
#include "core/data/schema.h"
#include "core/common/progress.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"

namespace practice {

ResultForm::ResultForm(ui::Windows& application, const PassResult& result, bool after_wrong_ones_pass,
                       QWidget* parent)
    : QDialog(parent), application_(application), result_(result), again_(after_wrong_ones_pass) {
    using ui::twips;
    setObjectName("result");
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFixedSize(twips(4800), twips(4200));
    const QColor dark_red(192, 0, 0);
    const QStringList headings{"問題数", "正解数", "不正解数", "正解率"};
    const QStringList values{QString::number(result.total), QString::number(result.correct),
                             QString::number(result.wrong),
                             QString::number(success_rate(result.correct, result.total)) + " ％"};
    QFont font(ui::proportional_font);
    font.setPointSizeF(12);
    // Labels 0..3 are the headings at the left and 4..7 their values at the right; row = i % 4
    // pairs value i with heading i - 4, e.g. i = 6 sits on row 2 at 300 + 2 * 420 = 1140 twips,
    // beside 不正解数.
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(i < 4 ? headings[i] : values[i - 4], this);
        label->setObjectName(QString("lbl_%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        const int row = i % 4;
        label->setGeometry(twips(i < 4 ? 600 : 2640), twips(300 + row * 420), twips(1800), twips(360));
        label->setAlignment(i < 4 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        // The wrong-count heading (2) and its value (6) are shown in dark red.
        if (i == 2 || i == 6) {
            ui::set_text_colour(label, dark_red);
        }
        lbl.add(i, label);
    }

    // Not highlighted, the buttons wear the system's face; the ON colour is read from the
    // settings row at each change.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, result_hovered_, no_button,
        [this] {
            return ui::colour_from_value(application_.context().settings().value(data::field::button_on).toLongLong());
        },
        [] { return QApplication::palette().color(QPalette::Button); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);
    const QStringList captions{"不正解の問題をやり直す", "他の科目を学習する", "終   了"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new ui::ColourButton(captions[i], this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setGeometry(twips(600), twips(2100 + i * 600), twips(3600), twips(495));
        hover_watcher_->watch(button, i);
        cmd.add(i, button);
    }
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });

    // With every answer right there is nothing to redo, so the redo button is disabled.
    if (result.total == result.correct) {
        cmd[0]->setEnabled(false);
    }
    setWindowTitle(result.wrong != 0 ? " 成績" : " たいへん良くできました ＼(^o^)／");
    hover_->reset();
}

void ResultForm::mouseMoveEvent(QMouseEvent* event) {
    // The mouse over the dialog itself, not over a button, clears the highlight.
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

void ResultForm::done(int r) {
    // After a pass without a wrong answer there is nothing to redo: closing the window (close
    // box, Escape) goes on as "他の科目を学習する" does, whatever the pass before it was.
    if (result_.wrong == 0) {
        again_ = false;
    }
    QDialog::done(r);
}

void ResultForm::cmd_click(int i) {
    switch (i) {
        case 0:
            // again_ is set before close(), because closing runs done(), which keeps the value
            // only when the pass had a wrong answer.
            again_ = true;
            close();
            break;
        case 1:
            again_ = false;
            close();
            break;
        // Button 2 (終   了) closes the dialog and then ends the program.
        default:
            close();
            application_.end_application(false);
    }
}

}  // namespace practice
