#include "gui/display/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <array>
#include <exception>

#include "core/app/app_context.h"
#include "core/data/schema.h"
#include "core/practice/explanation.h"
#include "gui/widgets/accessible.h"
#include "gui/widgets/hover.h"
#include "gui/widgets/swatch.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/colour_dialog.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/twips.h"

namespace display {

namespace {
using ui::twips;
using ui::twips_rect;

void paint_swatch(QLabel* swatch, const QColor& colour) { ui::set_back_colour(swatch, colour); }

// One row of the left column: caption and the control beside it.
struct Row {
    int label;
    const char* caption;
    int top;
};

constexpr int label_left = 240;
constexpr int label_width = 1515;
constexpr int control_left = 1800;
constexpr int swatch_width = 615;
constexpr int swatch_height = 255;
constexpr int frame_left = 2760;
constexpr int frame_width = 2625;
constexpr int frame_height = 1020;
}  // namespace

const QString& SettingsDialog::colour_field(int i) {
    static const std::array<QString, colour_count> fields{
        data::field::screen_colour, data::field::question_colour, data::field::answer_colour,
        data::field::button_on,     data::field::button_off,      data::field::underline_colour,
        data::field::blank_colour,
    };
    return fields.at(size_t(i));
}

SettingsDialog::SettingsDialog(app::AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("setting");
    setWindowTitle(" 設定");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);
    QFont font(ui::proportional_font);
    font.setPointSizeF(9.75);
    setFont(font);
    setFixedSize(twips(5625), twips(3630));
    build_controls();
    load();
}

void SettingsDialog::build_controls() {
    auto make_label = [this](int i, const QString& caption, QWidget* parent) {
        auto* label = new QLabel(caption, parent);
        label->setObjectName(QString("lbl_%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        lbl.add(i, label);
        return label;
    };
    // A swatch is named after the caption beside it, for screen readers.
    auto make_swatch = [this](int i, const QString& caption, QWidget* parent) {
        auto* swatch = new ui::Swatch(parent);
        swatch->setObjectName(QString("color_%1").arg(i));
        swatch->setFrameShape(QFrame::Box);
        swatch->setToolTip(swatch_tip);
        swatch->setAccessibleName(caption);
        swatch->setAccessibleDescription(swatch_keys);
        connect(swatch, &ui::Swatch::activated, this, [this, i] { color_double_click(i); });
        color.add(i, swatch);
        return swatch;
    };
    auto make_check = [this](int i, const QString& caption, QWidget* parent) {
        auto* check = new QCheckBox(caption, parent);
        check->setObjectName(QString("Check1_%1").arg(i));
        Check1.add(i, check);
        return check;
    };

    // Left column: caption, then the swatch (or the size list) on the same row.
    const Row rows[] = {{0, "画面の色", 240},         {1, "問題の色", 600},
                        {2, "解答の色", 960},         {3, "フォントサイズ", 1320},
                        {4, "ボタン ON  の色", 1920}, {5, "ボタン OFF の色", 2280}};
    const int swatch_of_label[] = {0, 1, 2, -1, 3, 4};
    for (const Row& row : rows) {
        QLabel* label = make_label(row.label, row.caption, this);
        label->setGeometry(twips_rect(label_left, row.top, label_width, swatch_height));
        const int swatch = swatch_of_label[row.label];
        if (swatch >= 0) {
            make_swatch(swatch, row.caption, this)
                ->setGeometry(twips_rect(control_left, row.top, swatch_width, swatch_height));
        }
    }
    // ON and OFF are meant to line up, so these two captions are set in the fixed-pitch font.
    QFont fixed(ui::fixed_pitch_font);
    fixed.setPointSizeF(9.75);
    lbl[4]->setFont(fixed);
    lbl[5]->setFont(fixed);
    lbl[3]->setGeometry(twips_rect(label_left, 1350, label_width, swatch_height));

    cmb = new QComboBox(this);
    cmb->setObjectName("cmb");
    cmb->setCursor(Qt::PointingHandCursor);
    ui::name_combo_box(cmb, "フォントサイズ");
    cmb->setGeometry(twips_rect(control_left, 1290, 855, 330));

    // Right column: the underline and the blank settings, each in its frame.
    const char* frame_titles[] = {"下線表示の設定", "空欄表示の設定"};
    const char* frame_captions[] = {"問題下線の色", "問題空欄の色"};
    for (int f = 0; f < 2; ++f) {
        auto* frame = new QGroupBox(frame_titles[f], this);
        frame->setObjectName(QString("Frame1_%1").arg(f));
        frame->setGeometry(twips_rect(frame_left, f == 0 ? 240 : 1440, frame_width, frame_height));
        Frame1.add(f, frame);
        make_label(6 + f, frame_captions[f], frame)->setGeometry(twips_rect(180, 360, 1335, swatch_height));
        make_swatch(5 + f, frame_captions[f], frame)
            ->setGeometry(twips_rect(1620, 360, swatch_width, swatch_height));
        make_check(f, "強調表示", frame)->setGeometry(twips_rect(180, 660, 2250, 285));
    }
    make_check(2, "エラー キャラクターを表示", this)->setGeometry(twips_rect(label_left, 2790, 3300, 285));
    make_check(3, "解説を表示する", this)->setGeometry(twips_rect(label_left, 3150, 3300, 285));

    cmd = new ui::ColourButton("閉じる", this);
    cmd->setObjectName("cmd");
    cmd->setGeometry(twips_rect(4170, 2760, 1215, 375));
    auto* watcher = new ui::MouseMoveWatcher([this](int) { cmd_mouse_move(); }, this);
    watcher->watch(cmd, 0);
    connect(cmd, &QPushButton::clicked, this, [this] { cmd_click(); });

    // Only "閉じる" and the bare form take part in the highlight: a move over any other
    // control must not reach the form and clear it.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != cmd) {
            w->setAttribute(Qt::WA_NoMousePropagation);
        }
    }
}

void SettingsDialog::load() {
    for (const char* size : {"10", "11", "12", "13", "14"}) {
        cmb->addItem(size);
    }
    data::Recordset& settings = context_.settings();
    color.for_each([&](int i, QLabel* swatch) {
        paint_swatch(swatch, ui::colour_from_value(settings.value(colour_field(i)).toLongLong()));
    });
    Check1[0]->setChecked(settings.flag(data::field::underline_bold));
    Check1[1]->setChecked(settings.flag(data::field::blank_bold));
    Check1[2]->setChecked(settings.flag(data::field::error_character));
    Check1[3]->setChecked(practice::explanations_shown(settings));
    // A stored size outside the list selects nothing rather than pretending to be "10".
    cmb->setCurrentIndex(cmb->findText(settings.text(data::field::font_size).trimmed()));
    highlighted_ = 0;
    paint_cmd();
}

void SettingsDialog::color_double_click(int i) {
    QLabel* swatch = color[i];
    // The chooser starts from the swatch's colour, and a cancelled chooser changes nothing.
    const std::optional<QColor> chosen = ui::choose_colour(this, swatch->palette().color(QPalette::Window));
    if (!chosen) {
        return;
    }
    // A colour that cannot be stored is still shown; the next choice tries again.
    try {
        data::Recordset& settings = context_.settings();
        settings.set_value(colour_field(i), ui::colour_value(*chosen));
        settings.update();
    } catch (const std::exception&) {
    }
    paint_swatch(swatch, *chosen);
}

void SettingsDialog::cmd_click() {
    if (cmb->currentIndex() >= 0) {
        data::Recordset& settings = context_.settings();
        settings.set_value(data::field::font_size, cmb->currentText());
        settings.update();
    }
    close();
}

void SettingsDialog::done(int result) {
    // Every way out (閉じる, the close box, Escape) comes through here: the check boxes are
    // stored once, whichever it was.
    if (!stored_on_close_) {
        stored_on_close_ = true;
        store_check_boxes();
    }
    QDialog::done(result);
}

void SettingsDialog::store_check_boxes() {
    data::Recordset& settings = context_.settings();
    settings.set_value(data::field::underline_bold, Check1[0]->isChecked());
    settings.set_value(data::field::blank_bold, Check1[1]->isChecked());
    settings.set_value(data::field::error_character, Check1[2]->isChecked());
    if (settings.has_field(data::field::show_explanation)) {
        settings.set_value(data::field::show_explanation, Check1[3]->isChecked());
    }
    settings.update();
}

void SettingsDialog::cmd_mouse_move() {
    if (hover_enter(highlighted_, 1)) {
        paint_cmd();
    }
}

void SettingsDialog::mouseMoveEvent(QMouseEvent* event) {
    if (hover_leave(highlighted_, 0)) {
        paint_cmd();
    }
    QDialog::mouseMoveEvent(event);
}

void SettingsDialog::paint_cmd() {
    // The button returns to the system's face; its lit colour is read afresh each time, so a
    // colour just chosen for ボタンON shows at the next hover.
    QColor colour = QApplication::palette().color(QPalette::Button);
    if (highlighted_ == 1) {
        colour = ui::colour_from_value(context_.settings().value(data::field::button_on).toLongLong());
    }
    cmd->set_back_colour(colour);
}

}  // namespace display
