/*
 * Shows a grid with one row of spin boxes per subject from the form's subject tables, filled from
 * the stored paper settings, and writes every row back in one transaction when 保存 is clicked. The
 * constructor fills rows_, keyed by subject name. store() walks that map, then commits, or on a
 * data error tells the user and keeps the dialog open. A ButtonHover is fed by a MouseMoveWatcher
 * on the two buttons and by mouseMoveEvent over the background. It paints the hovered button in
 * the settings' ON colour and the other in the system's button face.
 */
#include "gui/exam/paper_settings_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/message_box.h"

namespace exam {

PaperSettingsDialog::PaperSettingsDialog(data::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName("paper_setting");
    setWindowTitle(" 模擬試験の設定");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);
    QFont font(ui::proportional_font);
    font.setPointSizeF(10.5);
    setFont(font);

    // The highlight in the settings' ON colour over the system's face, as in the result window.
    auto settings = data::open_recordset(connection_, data::table::settings);
    // The ON colour is read once and captured by value, so a change to the setting while the
    // dialog is open does not reach the highlight.
    const QColor on = ui::colour_from_value(settings->value(data::field::button_on).toLongLong());
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, hovered_, no_button, [on] { return on; }, [] { return QApplication::palette().color(QPalette::Button); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    const QStringList headings{"科目", "問題数", "制限時間 (分)", "合格点"};
    for (int c = 0; c < headings.size(); ++c) {
        auto* heading = new QLabel(headings[c], this);
        heading->setObjectName(QString("heading_%1").arg(c));
        grid->addWidget(heading, 0, c);
    }
    int r = 1;
    // Grid rows start at 1 because row 0 holds the headings; r keeps counting after the loop to
    // place the note and the buttons.
    for (const QString& subject : data::subject_tables_on_form()) {
        const PaperSettings stored = read_paper_settings(connection_, subject);
        auto* name = new QLabel(subject, this);
        grid->addWidget(name, r, 0);
        // The lambda captures r and subject by reference, so each box takes the current row; e.g.
        // the pass-mark box of the second subject is named box_2_3. Every range starts at 1, so a
        // zero count, time or pass mark cannot be entered.
        auto make_box = [&](int column, int max, int value, const QString& suffix, const QString& what) {
            auto* box = new QSpinBox(this);
            box->setRange(1, max);
            box->setValue(value);
            box->setSuffix(suffix);
            box->setAccessibleName(subject + " " + what);
            box->setObjectName(QString("box_%1_%2").arg(r).arg(column));
            grid->addWidget(box, r, column);
            return box;
        };
        Row row;
        row.count = make_box(1, PaperSettings::max_questions, stored.question_count, " 問", "問題数");
        row.minutes = make_box(2, PaperSettings::max_minutes, stored.minutes, " 分", "制限時間");
        // The upper bound of 100 matches the 100-point scale the note below states.
        row.pass_mark = make_box(3, 100, stored.pass_mark, " 点", "合格点");
        name->setBuddy(row.count);
        rows_[subject] = row;
        ++r;
    }
    auto* note = new QLabel("合格点は 100点満点での点数です。1問の配点は 100 ÷ 問題数 です。", this);
    note->setObjectName("note");
    // The note spans all four columns and takes its own row, so the buttons go one row lower.
    grid->addWidget(note, r++, 0, 1, 4);
    const QStringList captions{"保  存", "キャンセル"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new ui::ColourButton(captions[i], this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setAccessibleName(captions[i].simplified());
        button->setMinimumHeight(33);
        hover_watcher_->watch(button, i);
        cmd.add(i, button);
        // The two buttons sit under the last two columns, save in column 2 and cancel in column 3.
        grid->addWidget(button, r, 2 + i);
    }
    // As the default button, save is what Enter triggers.
    cmd[save]->setDefault(true);
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) {
        if (i == save) {
            store();
        } else {
            reject();
        }
    });
    // Paints both buttons in their resting colours before the dialog is first shown.
    hover_->reset();
}

void PaperSettingsDialog::mouseMoveEvent(QMouseEvent* event) {
    // Moves over the dialog itself, not over a watched button, clear the highlight.
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

void PaperSettingsDialog::store() {
    try {
        // The commit comes only after every subject's row has been written; a DataError from any
        // row skips it.
        data::Transaction transaction(connection_);
        for (const auto& [subject, row] : rows_) {
            save_paper_settings(connection_, subject, {row.count->value(), row.minutes->value(), row.pass_mark->value()});
        }
        transaction.commit();
    } catch (const data::DataError&) {
        ui::inform(this, "設定を保存できませんでした  ");
        // Returning without accept() leaves the dialog open with the user's values still in the
        // boxes.
        return;
    }
    accept();
}

}  // namespace exam
