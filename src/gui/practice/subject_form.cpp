#include "gui/practice/subject_form.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

#include "gui/widgets/windows.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"

namespace practice {

namespace {
constexpr int quit_index = 5;
constexpr int no_button = 10;

// Runs one step of a handler whose steps each go on past their own failure.
template <class Step>
void ignoring_errors(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

SubjectForm::SubjectForm(ui::Windows& application, bool from_menu, QWidget* parent)
    : QDialog(parent), application_(application), from_menu_(from_menu) {
    setObjectName("subject");
    setWindowTitle(" 科目選択");
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(ui::twips(3780), ui::twips(5640));

    ui::ButtonTheme& theme = application_.theme();
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, theme.hovered_button, no_button, [&theme] { return theme.on(); }, [&theme] { return theme.off(); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);
    const auto& subjects = data::subject_tables_on_form();
    for (int i = 0; i <= quit_index; ++i) {
        auto* button = new ui::ColourButton(i < quit_index ? subjects[size_t(i)] : QString("終  了"), this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setGeometry(ui::twips(450), ui::twips(240 + i * 600), ui::twips(2880), ui::twips(495));
        button->installEventFilter(this);
        hover_watcher_->watch(button, i);
        cmd.add(i, button);
    }
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) { cmd_click(i); });

    frame = new QGroupBox(" 出題順序 ", this);
    frame->setObjectName("frame");
    frame->setGeometry(ui::twips(450), ui::twips(3960), ui::twips(2880), ui::twips(1380));
    frame->installEventFilter(this);
    const QStringList captions{"番号順に出題", "ランダムに出題"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(captions[i], frame);
        option->setObjectName(QString("Option1_%1").arg(i));
        option->setGeometry(ui::twips(300), ui::twips(360 + i * 450), ui::twips(2400), ui::twips(360));
        option->installEventFilter(this);
        Option1.add(i, option);
    }
    Option1.on_checked(this, [this](int i) { option_click(i); });

    load();
}

void SubjectForm::load() {
    data::Recordset& settings = application_.context().settings();
    application_.theme().button_on_colour = settings.text(data::field::button_on);
    application_.theme().button_off_colour = settings.text(data::field::button_off);
    const QColor screen = ui::colour_from_value(settings.value(data::field::screen_colour).toLongLong());
    ui::set_back_colour(this, screen);
    ui::set_back_colour(frame, screen);
    Option1.for_each([&](int, QRadioButton* o) { ui::set_back_colour(o, screen); });
    hover_->reset();
    const int selected = settings.flag(data::field::question_order) ? 0 : 1;
    // Selecting the option stores the same value back, as any change of the selection does.
    Option1[selected]->setChecked(true);
    if (from_menu_) {
        cmd[quit_index]->setText("閉じる");
    }
}

void SubjectForm::option_click(int i) {
    data::Recordset& settings = application_.context().settings();
    settings.set_value(data::field::question_order, i == 0);
    settings.update();
}

void SubjectForm::mouseMoveEvent(QMouseEvent* event) {
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

bool SubjectForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && !qobject_cast<ui::ColourButton*>(watched)) {
        return true;  // the order options and their frame have no move handling of their own
    }
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<ui::ColourButton*>(watched)) {
        if (auto* w = qobject_cast<QWidget*>(watched)) {
            w->setCursor(Qt::WaitCursor);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SubjectForm::cmd_click(int i) {
    if (i == quit_index) {
        if (from_menu_) {
            close();
            return;
        }
        application_.end_application(true);
        return;
    }
    choose_subject(i);
}

void SubjectForm::choose_subject(int i) {
    app::AppContext& context = application_.context();
    practice::Session& session = application_.session();
    const QString table_name = cmd[i]->text();
    // The subject is read whole before anything else changes: a table that cannot be read leaves
    // the chooser up and the question set of the last subject as it was.
    std::unique_ptr<data::Recordset> questions;
    try {
        if (!context.db_connection) {
            throw data::DataError("the database is closed");
        }
        const QStringList missing = data::missing_schema(*context.db_connection, table_name);
        if (missing == QStringList{table_name}) {
            refuse_subject(i, "科目の表がありません");
            return;
        }
        if (!missing.isEmpty()) {
            refuse_subject(i, "項目「" + missing.join("」「") + "」がありません");
            return;
        }
        questions = data::open_recordset(*context.db_connection, table_name);
    } catch (const data::DataError& e) {
        refuse_subject(i, e);
        return;
    }
    ignoring_errors([&] { session.current_subject = table_name; });
    ignoring_errors([&] { session.close_question_rs(); });
    session.question_rs = std::move(questions);
    ignoring_errors([&] { session.order_by_number = Option1[0]->isChecked(); });
    chosen_ = true;
    // A figure left from the last run goes before the practice window shows its first
    // question, so that the first question's own figure stays up.
    ignoring_errors([&] { application_.close_figure_window(); });
    try {
        application_.show_practice_window();
    } catch (const data::DataError& e) {
        // The practice window could not be loaded on this subject: it is not shown half-made.
        refuse_subject(i, e);
        return;
    }
    accept();
}

void SubjectForm::refuse_subject(int i, const data::DataError& error) {
    if (error.damaged()) {
        // Nothing more is written to a damaged file: no marks, no counter, no maintenance.
        application_.context().database_damaged = true;
        ui::inform(this, "問題データベースが壊れているため、「" + cmd[i]->text() +
                             "」を開けません。\n問題データベースには何も書き込まずに終了します  ");
        close();
        application_.end_application(false);
        return;
    }
    const QString reason = data::plain_reason(error);
    refuse_subject(i, reason.isEmpty() ? "読み込み中にエラーが発生しました（" + QString::fromUtf8(error.what()) + "）"
                                       : reason);
}

void SubjectForm::refuse_subject(int i, const QString& reason) {
    cmd[i]->setCursor(Qt::PointingHandCursor);
    ui::inform(this, "「" + cmd[i]->text() + "」の問題を開けません。\n" + reason + "  ");
}

}  // namespace practice
