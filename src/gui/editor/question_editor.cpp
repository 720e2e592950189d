#include "gui/editor/question_editor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <exception>

#include "core/app/app_context.h"
#include "gui/widgets/windows.h"
#include "core/data/schema.h"
#include "gui/widgets/accessible.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/value_label.h"

namespace editor {

namespace {
using ui::twips;
using ui::twips_rect;

struct ButtonPlace {
    int index;
    const char* caption;
    const char* accessible;  // the arrows say little to a screen reader
    int left;
    int width;
};

struct LabelPlace {
    int index;
    const char* caption;
    int left;
    int top;
    int width;
    int height;
};

constexpr int form_width = 11910;
constexpr int form_height = 10365;
// The explanation and its source stand below the row of the answer and the example number.
constexpr int explanation_top = 8640;
constexpr int text_left = 240;
constexpr int text_width = 11415;
}  // namespace

QuestionEditor::QuestionEditor(ui::Windows& application, QWidget* parent)
    // A dialog's frame: fixed size, a close box and nothing to minimise it with, since the
    // practice window is hidden while the editor is open.
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      application_(application) {
    setObjectName("question");
    setWindowTitle(" 問題編集");
    ui::expose_as_window(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(form_width), twips(form_height));
    setMouseTracking(true);
    build_controls();
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    load();
}

app::AppContext& QuestionEditor::context() { return application_.context(); }

void QuestionEditor::build_controls() {
    QFont box_font(ui::proportional_font);
    box_font.setPointSizeF(11.25);
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, application_.theme().hovered_button, no_button, [this] { return application_.theme().on(); },
        [this] { return application_.theme().off(); });
    // The text boxes are watched under index -1: moving over them clears the highlight.
    auto* hover_watcher = new ui::MouseMoveWatcher(
        [this](int i) { i < 0 ? hover_->over_background() : hover_->over_button(i); }, this);

    const ButtonPlace buttons[] = {
        {5, "||<", "最初の問題", 2400, 615},  {0, "<", "前の問題", 3000, 615},
        {1, ">", "次の問題", 3600, 615},      {7, ">||", "最後の問題", 4200, 615},
        {4, "編　集", nullptr, 5400, 1095},   {2, "新　規", nullptr, 6600, 1095},
        {8, "登　録", nullptr, 7800, 1095},   {3, "削　除", nullptr, 9000, 1095},
        {6, "終　了", nullptr, 10560, 1095},
    };
    for (const ButtonPlace& b : buttons) {
        auto* button = new ui::ColourButton(b.caption, this);
        button->setObjectName(QString("cmd_%1").arg(b.index));
        button->setGeometry(twips_rect(b.left, 180, b.width, 495));
        if (b.accessible) {
            button->setAccessibleName(b.accessible);
        }
        hover_watcher->watch(button, b.index);
        cmd.add(b.index, button);
    }
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });

    const LabelPlace labels[] = {
        {0, "問題番号", 240, 285, 900, 225}, {2, "", 1200, 285, 600, 225},   {1, "正解", 360, 8175, 450, 225},
        {4, "例題番号", 2280, 8175, 900, 225}, {3, "図の登録", 9840, 8175, 900, 225},
    };
    for (const LabelPlace& l : labels) {
        // lbl(2) shows the question number: it is spoken with its caption.
        QLabel* label = l.index == 2 ? new ui::ValueLabel(QStringLiteral("問題番号"), this) : new QLabel(l.caption, this);
        label->setObjectName(QString("lbl_%1").arg(l.index));
        label->setTextFormat(Qt::PlainText);
        label->setFont(box_font);
        label->setGeometry(twips_rect(l.left, l.top, l.width, l.height));
        lbl.add(l.index, label);
    }

    // txt(0) is the question, txt(1) to txt(5) the choices, txt(6) the example number.
    const int tops[] = {840, 2760, 3840, 4800, 5880, 6960};
    const int heights[] = {1695, 975, 855, 975, 975, 975};
    const char* names[] = {"問題文", "選択肢1", "選択肢2", "選択肢3", "選択肢4", "選択肢5", "例題番号"};
    for (int i = 0; i <= 6; ++i) {
        auto* box = new TextBox(this);
        box->setObjectName(QString("txt_%1").arg(i));
        box->setFont(box_font);
        box->setAccessibleName(names[i]);
        if (i <= 5) {
            box->setGeometry(twips_rect(text_left, tops[i], text_width, heights[i]));
            // Japanese is typed here; Qt cannot switch the input method into hiragana itself,
            // so the box only keeps it available.
            box->setInputMethodHints(Qt::ImhMultiLine);
        } else {
            box->setGeometry(twips_rect(3360, 8130, 1335, 345));
            box->set_single_line();
            // The example number is typed in ASCII: the input method stays off here, so that a
            // kana mode left on elsewhere does not type full-width digits.
            box->set_input_method_off();
            box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin | Qt::ImhLatinOnly |
                                     Qt::ImhNoPredictiveText);
        }
        if (i >= 1) {
            box->set_max_length(max_field_length);
        }
        box->setVerticalScrollBarPolicy(i == 0 ? Qt::ScrollBarAlwaysOn : box->verticalScrollBarPolicy());
        box->installEventFilter(this);
        hover_watcher->watch(box->viewport(), -1);
        txt.add(i, box);
    }

    // The explanation takes the question's mark-up; its source is one line.
    auto* explanation_caption = new QLabel("解説", this);
    explanation_caption->setFont(box_font);
    explanation_caption->setGeometry(twips_rect(text_left, explanation_top, 900, 225));
    explanation_box = new TextBox(this);
    explanation_box->setObjectName("txt_explanation");
    explanation_box->setAccessibleName("解説");
    explanation_box->setFont(box_font);
    explanation_box->setGeometry(twips_rect(text_left + 960, explanation_top, text_width - 960, 1035));
    explanation_box->setInputMethodHints(Qt::ImhMultiLine);
    auto* source_caption = new QLabel("根拠", this);
    source_caption->setFont(box_font);
    source_caption->setGeometry(twips_rect(text_left, explanation_top + 1170, 900, 225));
    source_box = new TextBox(this);
    source_box->setObjectName("txt_source");
    source_box->setAccessibleName("根拠");
    source_box->setFont(box_font);
    source_box->setGeometry(twips_rect(text_left + 960, explanation_top + 1125, text_width - 960, 345));
    source_box->set_single_line();
    source_box->set_max_length(max_field_length);
    for (TextBox* box : {explanation_box, source_box}) {
        explanation_caption->setBuddy(explanation_box);
        source_caption->setBuddy(source_box);
        box->installEventFilter(this);
        hover_watcher->watch(box->viewport(), -1);
    }

    cmb = new LockableComboBox(this);
    cmb->setObjectName("cmb");
    cmb->setFont(box_font);
    ui::name_combo_box(cmb, "正解");
    cmb->setCursor(Qt::PointingHandCursor);
    cmb->setGeometry(twips_rect(930, 8130, 855, 345));

    Check1 = new QCheckBox("等幅フォント指定", this);
    Check1->setObjectName("Check1");
    Check1->setFont(box_font);
    Check1->setGeometry(twips_rect(5160, 8175, 1950, 225));
    connect(Check1, &QCheckBox::toggled, this, [this] { check_click(); });

    const QPixmap icon(":/assets/drop_icon.png");
    for (int i : {1, 0}) {
        auto* target = new DropTarget(this);
        target->setObjectName(QString("figurereg_%1").arg(i));
        target->setPixmap(icon);
        target->setToolTip(drop_tip);
        target->setAccessibleName(drop_tip.trimmed());
        target->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        target->setGeometry(twips_rect(11040, i == 1 ? 8055 : 8085, 480, 480));
        connect(target, &DropTarget::files_dropped, this, [this](const QList<QUrl>& urls) { figure_drop(urls); });
        figurereg.add(i, target);
    }
    figurereg0_home_ = figurereg[0]->geometry();

    // The keyboard's way to a figure: a file chooser instead of a drop.
    choose_figure_button = new ui::ColourButton(choose_figure_caption, this);
    choose_figure_button->setObjectName("choose_figure");
    choose_figure_button->setFont(box_font);
    choose_figure_button->setAccessibleName(choose_figure_caption);
    choose_figure_button->setGeometry(twips_rect(7560, 8085, 1995, 420));
    hover_watcher->watch(choose_figure_button, -1);
    connect(choose_figure_button, &QPushButton::clicked, this, [this] { choose_figure_file(); });
    // figurereg(0) shows the dropped picture, over the icon of figurereg(1).
    figurereg[0]->raise();

    // Only the buttons, the text boxes and the bare form take part in the highlight: a move over
    // a label, the list, the check box or a drop target must not reach the form and clear it.
    for (QWidget* w : std::initializer_list<QWidget*>{lbl[0], lbl[1], lbl[2], lbl[3], lbl[4], cmb, Check1,
                                                     figurereg[0], figurereg[1]}) {
        w->setAttribute(Qt::WA_NoMousePropagation);
    }
}

void QuestionEditor::load() {
    context().maintenance_due = true;
    form_.edit_mode = mode_browse;
    const QColor off = application_.theme().off();
    cmd.for_each([&](int, ui::ColourButton* b) { b->set_back_colour(off); });
    choose_figure_button->set_back_colour(off);
    for (int k = 1; k <= 5; ++k) {
        cmb->addItem(QString::number(k));
    }
    form_.load(record_place());
    apply_form_state();
    fill_from_record();
}

RecordPlace QuestionEditor::record_place() {
    RecordPlace place;
    const data::Recordset* rs = application_.session().question_rs.get();
    if (!rs) {
        return place;
    }
    place.record_count = rs->record_count();
    place.on_record = !rs->bof() && !rs->eof();
    if (place.on_record) {
        place.position = rs->position();
        place.number = rs->value(data::field::number).toLongLong(&place.number_known);
    }
    return place;
}

void QuestionEditor::apply_form_state() {
    cmd.for_each([this](int i, ui::ColourButton* b) { b->setEnabled(form_.enabled[size_t(i)]); });
    // A figure is taken only while a question is being written, as a drop is.
    choose_figure_button->setEnabled(!form_.browsing());
    txt.for_each([this](int, TextBox* box) { box->set_locked(form_.inputs_locked); });
    explanation_box->set_locked(form_.inputs_locked);
    source_box->set_locked(form_.inputs_locked);
    cmb->set_locked(form_.inputs_locked);
    Check1->setEnabled(form_.check_enabled);
}

void QuestionEditor::update_navigation() {
    form_.set_navigation(record_place());
    apply_form_state();
}

void QuestionEditor::fill_from_record() {
    const data::Recordset* rs = application_.session().question_rs.get();
    // Each field by itself: one that cannot be read leaves its control as it was.
    auto read = [rs](const QString& field, auto&& show) {
        try {
            if (rs) {
                const QVariant v = rs->value(field);
                show(v.isNull() ? QString() : v.toString());
            }
        } catch (const std::exception&) {
        }
    };
    read(data::field::question, [this](const QString& t) { txt[0]->set_text(t); });
    for (int k = 1; k <= 5; ++k) {
        read(data::field::choice(k), [this, k](const QString& t) { txt[k]->set_text(t); });
    }
    read(data::field::example_number, [this](const QString& t) { txt[6]->set_text(t); });
    read(data::field::explanation, [this](const QString& t) { explanation_box->set_text(t); });
    read(data::field::source, [this](const QString& t) { source_box->set_text(t); });
    read(data::field::number, [this](const QString& t) { lbl[2]->setText(t); });
    // A stored answer that is not one of the list shows as an empty list.
    read(data::field::correct, [this](const QString& t) { cmb->setCurrentIndex(cmb->findText(t.trimmed())); });
    try {
        if (rs) {
            Check1->setChecked(rs->flag(data::field::fixed_pitch));
        }
    } catch (const std::exception&) {
    }
}

void QuestionEditor::clear_boxes() {
    txt.for_each([](int, TextBox* box) { box->set_text(QString()); });
    explanation_box->set_text(QString());
    source_box->set_text(QString());
    lbl[2]->clear();
    cmb->setCurrentIndex(-1);
    Check1->setChecked(false);
}

EditorInput QuestionEditor::input() const {
    EditorInput in;
    for (int i = 0; i <= 6; ++i) {
        in.txt[size_t(i)] = txt[i]->text();
    }
    in.number_caption = lbl[2]->text();
    in.correct_text = cmb->currentText();
    in.fixed_pitch = Check1->isChecked();
    in.explanation = explanation_box->text();
    in.source = source_box->text();
    return in;
}

void QuestionEditor::check_click() {
    // The choices line up in the fixed-pitch font; the question keeps its own.
    const QString family = Check1->isChecked() ? ui::fixed_pitch_font : ui::proportional_font;
    for (int k = 1; k <= 5; ++k) {
        QFont f = txt[k]->font();
        f.setFamily(family);
        txt[k]->setFont(f);
    }
}

void QuestionEditor::key_press_rule() {
    // Read before the key itself takes effect, as the boxes stand.
    std::array<QString, 7> texts;
    for (int i = 0; i <= 6; ++i) {
        texts[size_t(i)] = txt[i]->text();
    }
    form_.key_pressed(required_filled(texts));
    cmd[button::register_record]->setEnabled(form_.enabled[button::register_record]);
}

bool QuestionEditor::eventFilter(QObject* watched, QEvent* event) {
    const bool typed = (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) ||
                       (event->type() == QEvent::InputMethod &&
                        !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty());
    if (typed) {
        for (const auto& [i, box] : txt.members()) {
            if (box == watched) {
                key_press_rule();
            }
        }
        if (watched == explanation_box || watched == source_box) {
            key_press_rule();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuestionEditor::mouseMoveEvent(QMouseEvent* event) {
    hover_->over_background();
    QWidget::mouseMoveEvent(event);
}

void QuestionEditor::closeEvent(QCloseEvent* event) {
    // The close box asks like "終　了" while something is being typed, so that a question being
    // written is not thrown away by a slip of the mouse.
    if (event->spontaneous() && !form_.browsing() &&
        !ui::confirm(this, QStringLiteral("編集中のデータがあります. 終了しますか？  "))) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace editor
