// The editor's buttons: moving through the questions, new, edit, register, delete and quit.
#include <QCheckBox>
#include <exception>

#include "core/app/app_context.h"
#include "gui/widgets/windows.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "gui/editor/question_editor.h"
#include "gui/widgets/message_box.h"

namespace editor {

namespace {
const QString database_failed = QStringLiteral("問題データベースに書き込めませんでした  ");
}

void QuestionEditor::cmd_click(int i) {
    form_.button_pressed();
    apply_form_state();
    application_.close_figure_window();
    try {
        switch (i) {
            case button::first:
            case button::previous:
            case button::next:
            case button::last:
                move_to(i);
                break;
            case button::new_question:
                new_question();
                break;
            case button::edit:
                edit_question();
                break;
            case button::register_record:
                register_question();
                break;
            case button::erase:
                delete_question();
                break;
            case button::quit:
                quit();
                break;
            default:
                break;
        }
    } catch (const data::DataError& e) {
        // The file could not be changed (full, removed, read-only): the editor stays as it is and
        // says so, with the reason when the system gave one, and nothing is taken for written.
        const QString reason = data::plain_reason(e);
        ui::inform(this, reason.isEmpty() ? database_failed : database_failed.trimmed() + "\n" + reason + "  ",
                   ui::title_confirm);
    } catch (const std::exception&) {
        ui::inform(this, database_failed, ui::title_confirm);
    }
}

void QuestionEditor::move_to(int i) {
    data::Recordset& rs = *application_.session().question_rs;
    if (rs.record_count() == 0) {
        return;
    }
    switch (i) {
        case button::first:
            rs.move_first();
            break;
        case button::previous:
            if (rs.position() > 0) {
                rs.move_previous();
            }
            break;
        case button::next:
            if (rs.position() < rs.record_count() - 1) {
                rs.move_next();
            }
            break;
        case button::last:
            rs.move_last();
            break;
    }
    fill_from_record();
    show_stored_figure();
    update_navigation();
}

void QuestionEditor::new_question() {
    form_.begin_new();
    apply_form_state();
    txt.for_each([](int, TextBox* box) { box->set_text(QString()); });
    explanation_box->set_text(QString());
    source_box->set_text(QString());
    Check1->setChecked(false);
    cmb->setCurrentIndex(cmb->findText("1"));
    const int count = application_.session().question_rs ? application_.session().question_rs->record_count() : 0;
    lbl[2]->setText(QString::number(new_question_number(count)));
    txt[0]->setFocus();
}

void QuestionEditor::edit_question() {
    form_.begin_edit();
    apply_form_state();
    txt[0]->setFocus();
}

void QuestionEditor::register_question() {
    // The example number is shown as it will be stored.
    const QString example = ascii_alphanumerics(txt[6]->text());
    if (example != txt[6]->text()) {
        txt[6]->set_text(example);
    }
    const QString problem = input_problem(input());
    if (!problem.isEmpty()) {
        // The input stays open so that it can be put right.
        ui::inform(this, problem, ui::title_confirm);
        form_.inputs_locked = false;
        form_.check_enabled = true;
        apply_form_state();
        return;
    }
    const bool adding = form_.edit_mode == mode_new;
    if (adding && !ui::confirm(this, "問題番号 " + lbl[2]->text() + " を登録しますか？  ")) {
        return;
    }
    data::Recordset& rs = *application_.session().question_rs;
    try {
        if (adding) {
            rs.add_new();
            adding_ = true;
        }
        write_to_record();
        adding_ = false;
    } catch (...) {
        if (adding_) {
            rs.delete_current();  // gives up the unwritten row, so that a second try adds just one
            adding_ = false;
        }
        throw;
    }
    form_.registered(record_place());
    apply_form_state();
    if (figure_pending_) {
        figure_pending_ = false;
        clear_pending_picture();
        show_stored_figure();
    }
}

void QuestionEditor::write_to_record() {
    data::Recordset& rs = *application_.session().question_rs;
    for (const auto& [field, value] : record_values(input())) {
        rs.set_value(field, value);
    }
    if (figure_pending_) {
        store_figure();
    }
    rs.update();
}

void QuestionEditor::delete_question() {
    if (!ui::confirm(this, "問題番号 " + lbl[2]->text() + " を削除しますか？  ")) {
        return;
    }
    data::Recordset& rs = *application_.session().question_rs;
    rs.delete_current();
    // The question that followed takes the deleted one's place; after the last one, the one
    // before it.
    if (rs.eof() && rs.record_count() > 0) {
        rs.move_last();
    }
    if (rs.record_count() == 0) {
        clear_boxes();
    } else {
        fill_from_record();
        show_stored_figure();
    }
    update_navigation();
}

void QuestionEditor::quit() {
    if (!form_.browsing() && !ui::confirm(this, QStringLiteral("編集中のデータがあります. 終了しますか？  "))) {
        return;
    }
    close();
}

}  // namespace editor
