#include "gui/print/print_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyleOptionComboBox>

#include "gui/widgets/accessible.h"
#include "gui/widgets/button_theme.h"
#include "core/print/print_text.h"
#include "gui/print/printers.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"

namespace print {

using ui::twips;
using ui::twips_rect;

PrintOptionsDialog::PrintOptionsDialog(ui::ButtonTheme& theme, PrinterSetup& printers,
                                       std::function<void()> resume_clock, QWidget* parent)
    : QDialog(parent), theme_(theme), printers_(printers), resume_clock_(std::move(resume_clock)) {
    setObjectName("printselect");
    setWindowTitle(" 印刷");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMouseTracking(true);
    setFont(QFont(ui::proportional_font, 9));
    setFixedSize(twips(3960), twips(2475));
    build_controls();
    load();
}

void PrintOptionsDialog::build_controls() {
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(twips_rect(120, 0, 3735, 1815));
    // Only the buttons and the bare dialog take part in the highlight.
    Frame1->setAttribute(Qt::WA_NoMousePropagation);

    const char* option_captions[] = {"この問題を印刷", "この科目を印刷"};
    const char* option_tips[] = {" この問題のみを印刷します ", " この科目の問題すべてを印刷します "};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(option_captions[i], Frame1);
        option->setObjectName(QString("Option1_%1").arg(i));
        option->setToolTip(option_tips[i]);
        option->setGeometry(twips_rect(360, 240 + 480 * i, 1575, 375));
        Option1.add(i, option);
        auto* check = new QCheckBox("解答を印刷", Frame1);
        check->setObjectName(QString("Check1_%1").arg(i));
        check->setToolTip(" あわせて解答も印刷します ");
        check->setGeometry(twips_rect(2160, 285 + 480 * i, 1335, 255));
        Check1.add(i, check);
    }
    Option1[0]->setChecked(true);
    Check1[1]->setEnabled(false);

    cmb = new QComboBox(Frame1);
    cmb->setObjectName("cmb");
    ui::name_combo_box(cmb, "プリンター");
    cmb->setGeometry(twips_rect(600, 1320, 2775, 300));

    const char* captions[] = {"キャンセル", "印　刷"};
    const char* tips[] = {" 印刷処理をキャンセルします ", " 印刷を実行します "};
    const int lefts[] = {2745, 1545};
    // The buttons go back to the system's face, not to ボタンOFF.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, theme_.hovered_button, no_button, [this] { return theme_.on(); },
        [] { return QApplication::palette().color(QPalette::Button); });
    auto* watcher = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);
    for (int i = 0; i < 2; ++i) {
        auto* button = new ui::ColourButton(captions[i], this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setToolTip(tips[i]);
        button->setGeometry(twips_rect(lefts[i], 1965, 1095, 375));
        watcher->watch(button, i);
        cmd.add(i, button);
    }
    cmd.for_each([](int, ui::ColourButton* b) {
        b->set_back_colour(QApplication::palette().color(QPalette::Button));
    });
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });
    Option1.on_checked(this, [this](int i) { option_click(i); });
    // A change of a box leaves the keyboard on キャンセル, as the option buttons do.
    Check1.connect_each(&QCheckBox::toggled, this, [this](int) { cmd[0]->setFocus(); });

    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], Option1[0]);
    setTabOrder(Option1[0], Check1[0]);
    setTabOrder(Check1[0], Option1[1]);
    setTabOrder(Option1[1], Check1[1]);
    setTabOrder(Check1[1], cmb);
    cmd[0]->setFocus();
}

void PrintOptionsDialog::load() {
    const QStringList names = printers_.list().names();
    cmb->addItems(names);
    if (!names.isEmpty()) {
        cmb->setCurrentIndex(std::max(0, int(names.indexOf(printers_.current_printer()))));
        return;
    }
    cmb->addItem(no_printer_text);
    ui::set_back_colour(cmb, QApplication::palette().color(QPalette::Button));
    // Dark red, whether the style draws the closed list's text as text or as a button caption.
    const QColor dark_red(192, 0, 0);
    ui::set_text_colour(cmb, dark_red);
    QPalette palette = cmb->palette();
    palette.setColor(QPalette::ButtonText, dark_red);
    cmb->setPalette(palette);
    cmd[0]->setText("閉じる");
    cmd[1]->setEnabled(false);
    cmb->setCurrentIndex(0);
    show_whole_entry();
}

void PrintOptionsDialog::show_whole_entry() {
    // The list keeps its size; its type gets smaller until the entry fits, rather than being cut.
    QStyleOptionComboBox option;
    option.initFrom(cmb);
    option.editable = false;
    option.currentText = cmb->currentText();
    const QRect field = cmb->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cmb);
    QFont font = cmb->font();
    while (QFontMetrics(font).horizontalAdvance(option.currentText) > field.width() - 2 && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    cmb->setFont(font);
}

void PrintOptionsDialog::option_click(int i) {
    Check1[0]->setEnabled(i == 0);
    Check1[1]->setEnabled(i == 1);
    cmd[0]->setFocus();
}

void PrintOptionsDialog::cmd_click(int i) {
    if (i == 1) {
        print_click();
    } else {
        reject();
    }
}

void PrintOptionsDialog::print_click() {
    const QString chosen = cmb->currentText();
    // A name no longer on the system leaves the printer as it was.
    if (printers_.list().names().contains(chosen)) {
        printers_.set_current_printer(chosen);
    }
    // Only the box of the chosen row counts; a greyed tick counts as a tick.
    const int row = Option1[1]->isChecked() ? 1 : 0;
    print_mode_ = print_mode_for(row == 1, Check1[row]->checkState() != Qt::Unchecked);
    printing_ = true;
    accept();
}

void PrintOptionsDialog::done(int result) {
    // Cancel, 閉じる, the close box and Escape all end here: the clock goes on. After 印刷 it
    // stays stopped until the printing window has closed.
    if (!printing_ && resume_clock_) {
        resume_clock_();
        resume_clock_ = nullptr;
    }
    QDialog::done(result);
}

void PrintOptionsDialog::mouseMoveEvent(QMouseEvent* event) {
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

}  // namespace print
