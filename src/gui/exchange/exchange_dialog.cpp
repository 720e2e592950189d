/*
 * Builds the confirmation shown before questions are read in or written out: a summary, a group of
 * two options whose captions depend on the kind, and a cancel button and an action button that end
 * the dialog through reject and accept. After exec the caller reads the choice from
 * second_option_chosen. When reading in, choosing the second option reveals the red warning, and
 * set_summaries makes the summary follow the option as well. Hover colouring is split between a
 * ButtonHover fed by a watcher on each button and mouseMoveEvent, which clears the highlight once
 * the pointer is over the background.
 */
#include "gui/exchange/exchange_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

#include "gui/widgets/button_theme.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/value_label.h"

namespace exchange {

using ui::twips;
using ui::twips_rect;

ExchangeDialog::ExchangeDialog(ui::ButtonTheme& theme, Kind kind, const QString& summary, QWidget* parent)
    : QDialog(parent), theme_(theme) {
    const bool read_in = kind == Kind::read_in;
    setObjectName(read_in ? "question_import" : "question_export");
    setWindowTitle(read_in ? " 問題の読み込み" : " 問題の書き出し");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMouseTracking(true);
    setFont(QFont(ui::proportional_font, 9));
    // The size and every child's geometry are given in twips, so a fixed size keeps the children
    // where those twips put them.
    setFixedSize(twips(5040), twips(3930));

    // The summary is heard with its caption, as it stands (it changes with the way of reading in).
    auto* text = new ui::ValueLabel(read_in ? "読み込む問題" : "書き出す問題", this);
    text->setText(summary);
    text->setObjectName("lbl_0");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text->setGeometry(twips_rect(240, 180, 4560, 1740));
    lbl.add(0, text);
    auto* warning = new QLabel("上の科目の今の問題は消え、読み込んだ問題に置き換わります。", this);
    warning->setObjectName("lbl_1");
    warning->setWordWrap(true);
    warning->setGeometry(twips_rect(240, 2985, 4560, 420));
    ui::set_text_colour(warning, QColor(192, 0, 0));
    // Hidden from the start; only the read_in connection below ever shows it, so a write_out
    // dialog never shows the warning.
    warning->hide();
    lbl.add(1, warning);

    Frame1 = new QGroupBox(read_in ? "読み込み方" : "形式", this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(twips_rect(120, 1980, 4800, 975));
    // Mouse events the group box does not take stay with it instead of passing up to the dialog.
    Frame1->setAttribute(Qt::WA_NoMousePropagation);
    const QStringList captions = read_in ? QStringList{"今の問題に追加する", "科目ごとに今の問題と置き換える"}
                                         : QStringList{"テキスト (問題バンクの形式)", "CSV (表計算ソフト用)"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(captions[i], Frame1);
        option->setObjectName(QString("Option1_%1").arg(i));
        option->setGeometry(twips_rect(240, 240 + 330 * i, 4440, 300));
        Option1.add(i, option);
    }
    // The first option (add, or text) is the default, so second_option_chosen is false unless the
    // user changes it.
    Option1[0]->setChecked(true);
    if (read_in) {
        // toggled fires on both check and uncheck, so the warning appears with the replace option
        // and goes again when the user returns to adding.
        connect(Option1[1], &QRadioButton::toggled, warning, &QLabel::setVisible);
    }

    const QStringList actions{"キャンセル", read_in ? "読み込む" : "書き出す"};
    // The action button, cmd(1) at 2520 twips, stands to the left of cancel, cmd(0) at 3720.
    const int lefts[] = {3720, 2520};
    // The unhovered colour is the palette's button colour, matching the back colour each button is
    // given below, so clearing a highlight restores the look it started with.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, theme_.hovered_button, no_button, [this] { return theme_.on(); },
        [] { return QApplication::palette().color(QPalette::Button); });
    // The watcher reports the index of the button under the pointer, the same index the button has
    // in cmd.
    auto* watcher = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);
    for (int i = 0; i < 2; ++i) {
        auto* button = new ui::ColourButton(actions[i], this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setGeometry(twips_rect(lefts[i], 3450, 1095, 375));
        button->set_back_colour(QApplication::palette().color(QPalette::Button));
        watcher->watch(button, i);
        cmd.add(i, button);
    }
    connect(cmd[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(cmd[1], &QPushButton::clicked, this, &QDialog::accept);
    // Tab moves from the action button to cancel and then through the two options.
    setTabOrder(cmd[1], cmd[0]);
    setTabOrder(cmd[0], Option1[0]);
    setTabOrder(Option1[0], Option1[1]);
    // The action button is the default and holds the focus, so Enter accepts at once.
    cmd[1]->setDefault(true);
    cmd[1]->setFocus();
}

bool ExchangeDialog::second_option_chosen() const { return Option1[1]->isChecked(); }

void ExchangeDialog::set_summaries(const QString& first, const QString& second) {
    // The summary for the option chosen now is set at once; the connection then swaps it each time
    // the second option turns on or off.
    lbl[0]->setText(second_option_chosen() ? second : first);
    connect(Option1[1], &QRadioButton::toggled, lbl[0],
            [this, first, second](bool on) { lbl[0]->setText(on ? second : first); });
}

// Mouse tracking is on, so plain moves over the dialog's own background arrive here and drop any
// button highlight.
void ExchangeDialog::mouseMoveEvent(QMouseEvent* event) {
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

}  // namespace exchange
