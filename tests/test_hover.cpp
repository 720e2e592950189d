// The highlight of the button under the pointer, form by form: which index each form keeps,
// what stands for none, the OFF colour, where the ON colour comes from and what else clears it.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <functional>

#include "gui/app/application.h"
#include "core/app/open_database.h"
#include "core/data/schema.h"
#include "gui/display/settings_dialog.h"
#include "gui/practice/practice_window.h"
#include "gui/practice/result_form.h"
#include "gui/practice/subject_form.h"
#include "support/gui_helpers.h"
#include "support/message_recorder.h"
#include "support/open_program.h"
#include "support/program_folder.h"
#include "gui/widgets/colour.h"

using practice::PracticeWindow;
using testing_support::move_over;
using testing_support::ProgramFolder;

namespace {

// One form as the hover rules see it.
struct HoverForm {
    QWidget* form = nullptr;
    QWidget* background = nullptr;
    std::vector<ui::ColourButton*> buttons;  // by index
    std::function<int()> highlighted;
    int none = 0;
    QList<QWidget*> also_clear;   // controls whose moves clear the highlight too
    QList<QWidget*> leave_alone;  // controls whose moves change nothing
    bool on_from_settings_row = false;
};

// The first question of 航空工学 has four choices, so the practice window hides cmd(5).
std::vector<data::BankSubject> bank_with_a_four_choice_question() {
    auto bank = testing_support::sample_bank(3);
    bank[0].questions[0].choices[4].clear();
    bank[0].questions[0].correct = 2;
    return bank;
}

QColor face() {
    return QApplication::palette().color(QPalette::Button);
}

const QColor sentinel(1, 2, 3);

}  // namespace

class TestHover : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::OpenProgram> program_;

    QColor on_colour(const HoverForm& f) {
        if (f.on_from_settings_row) {
            return ui::colour_from_value(program_->context.settings().value(data::field::button_on).toLongLong());
        }
        return ui::colour_from_text(program_->theme.button_on_colour);
    }
    QColor off_colour(const HoverForm& f) {
        return f.on_from_settings_row ? face() : ui::colour_from_text(program_->theme.button_off_colour);
    }

    HoverForm open_form(const QString& name) {
        HoverForm f;
        if (name == "main") {
            testing_support::choose_subject(program_->application, 0);
            PracticeWindow* main = program_->application.practice_window();
            f.form = main;
            f.background = main->findChild<QWidget*>("main_surface");
            main->cmd.for_each([&](int, ui::ColourButton* b) { f.buttons.push_back(b); });
            f.highlighted = [this] { return program_->theme.hovered_button; };
            f.none = 10;
            main->lbl.for_each([&](int i, QLabel* l) {
                if (l->isVisible()) {
                    f.also_clear << l;
                }
                Q_UNUSED(i);
            });
            f.leave_alone << main->txt->viewport();
        } else if (name == "subject") {
            auto* form = new practice::SubjectForm(program_->application);
            form->show();
            f.form = f.background = form;
            form->cmd.for_each([&](int, ui::ColourButton* b) { f.buttons.push_back(b); });
            f.highlighted = [this] { return program_->theme.hovered_button; };
            f.none = 10;
        } else if (name == "result") {
            auto* form = new practice::ResultForm(program_->application, {3, 1, 2}, false);
            form->show();
            f.form = f.background = form;
            form->cmd.for_each([&](int, ui::ColourButton* b) { f.buttons.push_back(b); });
            // The result form keeps its own index; what it shows is the way to read it.
            f.highlighted = [this, form] {
                for (const auto& [i, b] : form->cmd.members()) {
                    if (b->back_colour() != face()) {
                        return i;
                    }
                }
                return int(practice::ResultForm::no_button);
            };
            f.none = practice::ResultForm::no_button;
            f.leave_alone << form->lbl[0] << form->lbl[5];
            f.on_from_settings_row = true;
        } else if (name == "setting") {
            auto* dialog = new display::SettingsDialog(program_->context);
            dialog->show();
            f.form = f.background = dialog;
            f.buttons.push_back(dialog->cmd);
            f.highlighted = [dialog] { return dialog->highlighted(); };
            f.none = 0;
            f.leave_alone << dialog->lbl[0] << dialog->color[2] << dialog->cmb << dialog->Check1[2]
                          << dialog->color[5] << dialog->Frame1[1];
            f.on_from_settings_row = true;
        }
        return f;
    }

    // The indexes drawn in the ON colour; every other button must be OFF.
    QList<int> lit(const HoverForm& f) {
        QList<int> on;
        for (size_t i = 0; i < f.buttons.size(); ++i) {
            const QColor c = f.buttons[i]->back_colour();
            if (c == on_colour(f)) {
                on << int(i);
            } else if (c != off_colour(f)) {
                on << -1 - int(i);  // neither ON nor OFF: shows up in the comparison
            }
        }
        return on;
    }

    // The button that stands for "highlighted" on a form with a single button is index 1.
    static int index_of(const HoverForm& f, int i) { return f.buttons.size() == 1 ? 1 : i; }

private slots:
    void init() {
        program_ = std::make_unique<testing_support::OpenProgram>(bank_with_a_four_choice_question());
    }
    void cleanup() {
        program_.reset();
    }

    void one_button_at_a_time_data() {
        QTest::addColumn<QString>("form");
        for (const char* name : {"main", "subject", "result", "setting"}) {
            QTest::newRow(name) << name;
        }
    }

    void one_button_at_a_time() {
        QFETCH(QString, form);
        const HoverForm f = open_form(form);
        QVERIFY(f.form && !f.buttons.empty());
        const int last = int(f.buttons.size()) - 1;
        QCOMPARE(f.highlighted(), f.none);
        QCOMPARE(lit(f), QList<int>{});

        move_over(f.buttons[0]);
        QCOMPARE(lit(f), QList<int>{0});
        QCOMPARE(f.highlighted(), index_of(f, 0));
        move_over(f.buttons[size_t(last)]);
        QCOMPARE(lit(f), QList<int>{last});
        QCOMPARE(f.highlighted(), index_of(f, last));

        for (QWidget* w : f.leave_alone) {
            move_over(w);
            QVERIFY2(lit(f) == QList<int>{last}, qPrintable(w->objectName()));
        }
        for (QWidget* w : f.also_clear) {
            move_over(f.buttons[0]);
            move_over(w);
            QVERIFY2(lit(f).isEmpty(), qPrintable(w->objectName()));
            QCOMPARE(f.highlighted(), f.none);
        }
        move_over(f.buttons[0]);
        move_over(f.background);
        QCOMPARE(lit(f), QList<int>{});
        QCOMPARE(f.highlighted(), f.none);
    }

    // Work is done only when the index changes: a move within the lit button, or across the
    // bare form, repaints nothing.
    void no_repaint_without_a_change_data() { one_button_at_a_time_data(); }

    void no_repaint_without_a_change() {
        QFETCH(QString, form);
        const HoverForm f = open_form(form);
        move_over(f.buttons[0]);
        f.buttons[0]->set_back_colour(sentinel);
        move_over(f.buttons[0], QPoint(5, 5));
        QCOMPARE(f.buttons[0]->back_colour(), sentinel);
        move_over(f.background);
        QCOMPARE(f.buttons[0]->back_colour(), off_colour(f));
        f.buttons[0]->set_back_colour(sentinel);
        move_over(f.background, QPoint(1, 1));
        QCOMPARE(f.buttons[0]->back_colour(), sentinel);
    }

    void hidden_buttons_are_repainted_too_data() { one_button_at_a_time_data(); }

    void hidden_buttons_are_repainted_too() {
        QFETCH(QString, form);
        const HoverForm f = open_form(form);
        if (f.buttons.size() < 2) {
            QSKIP("a single button has no other to hide");
        }
        // On the practice window cmd(5) is hidden by the four-choice question itself.
        ui::ColourButton* hidden = f.buttons[f.buttons.size() == 7 ? 5 : 1];
        if (form == "main") {
            QVERIFY(!hidden->isVisible());
        } else {
            hidden->hide();
        }
        hidden->set_back_colour(sentinel);
        move_over(f.buttons[0]);
        QCOMPARE(hidden->back_colour(), off_colour(f));
        hidden->set_back_colour(sentinel);
        move_over(f.background);
        QCOMPARE(hidden->back_colour(), off_colour(f));
    }

    // The result and settings forms read ボタンON from the settings row at each change; the
    // others use the colour text that the subject form or apply_theme filled in.
    void where_the_on_colour_comes_from_data() { one_button_at_a_time_data(); }

    void where_the_on_colour_comes_from() {
        QFETCH(QString, form);
        const HoverForm f = open_form(form);
        const QColor before = ui::colour_from_text(program_->theme.button_on_colour);
        const QColor changed(0x31, 0x41, 0x59);
        data::Recordset& settings = program_->context.settings();
        settings.set_value(data::field::button_on, ui::colour_value(changed));
        settings.update();
        move_over(f.buttons[0]);
        QCOMPARE(f.buttons[0]->back_colour(), f.on_from_settings_row ? changed : before);
    }

    void the_off_colour_is_the_forms_own_data() { one_button_at_a_time_data(); }

    void the_off_colour_is_the_forms_own() {
        QFETCH(QString, form);
        const HoverForm f = open_form(form);
        const QColor off = ui::colour_from_text(program_->theme.button_off_colour);
        QVERIFY(off != face());
        move_over(f.buttons[0]);
        move_over(f.background);
        QCOMPARE(f.buttons[0]->back_colour(), f.on_from_settings_row ? face() : off);
    }

    // A value left in the shared index by another form is not this form's none: the first
    // move over the bare form clears it once.
    void a_highlight_left_by_another_form_is_cleared() {
        HoverForm main = open_form("main");
        program_->theme.hovered_button = 99;  // as the print options leave it
        main.buttons[3]->set_back_colour(sentinel);
        move_over(main.background);
        QCOMPARE(program_->theme.hovered_button, 10);
        QCOMPARE(main.buttons[3]->back_colour(), off_colour(main));
    }
};

QTEST_MAIN(TestHover)
#include "test_hover.moc"
