// The subject chooser: captions, the stored order, hover highlighting, quitting and choosing.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>

#include "gui/app/application.h"
#include "core/app/open_database.h"
#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/practice/subject_form.h"
#include "support/gui_helpers.h"
#include "support/message_recorder.h"
#include "support/open_program.h"
#include "support/program_folder.h"
#include "gui/widgets/colour.h"

using namespace practice;
using testing_support::move_over;
using testing_support::ProgramFolder;

namespace {

// Each subject in turn gets one question more than the one before, starting at three: the five
// subjects on the form hold 3, 4, 5, 6 and 7 questions, each stored from its highest number down
// to 1.
std::vector<data::BankSubject> bank_with_sizes() {
    auto bank = testing_support::sample_bank(0);
    int size = 3;
    for (auto& subject : bank) {
        // Stored out of number order, so that the chooser's sort is visible.
        for (int n = size; n >= 1; --n) {
            subject.questions.push_back(testing_support::sample_question(n));
        }
        size += 1;
    }
    return bank;  // 航空法規, the last on the form, has 7 questions
}

// Opens a fresh connection and reads the question_order flag, so it sees what has reached the
// database file, not what the open form holds; true goes with the number-order option.
bool stored_order(const ProgramFolder& folder) {
    auto c = data::Connection::open(folder.database(), testing_support::test_password);
    return data::open_recordset(*c, data::table::settings)->flag(data::field::question_order);
}

}  // namespace

class TestSubjectForm : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::OpenProgram> program_;

    // With from_menu false the form behaves as at start-up, where the sixth button ends the
    // program; with true it only closes. The test never deletes the form itself.
    SubjectForm* open_form(bool from_menu = false) {
        auto* form = new SubjectForm(program_->application, from_menu);
        form->show();
        return form;
    }

private slots:
    // A new program with its own folder for each test, so an order stored by one test never
    // reaches the next.
    void init() {
        program_ = std::make_unique<testing_support::OpenProgram>(bank_with_sizes());
    }
    void cleanup() {
        program_.reset();
    }

    void controls_and_captions() {
        SubjectForm* form = open_form();
        QCOMPARE(form->windowTitle(), QString(" 科目選択"));
        const QStringList captions{"航空工学", "航空気象", "空中航法", "航空通信", "航空法規", "終  了"};
        // The buttons are checked both by object name (cmd_0 to cmd_5) and through the cmd array,
        // so the two must name the same widgets in the same order.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(form->findChild<QPushButton*>(QString("cmd_%1").arg(i))->text(), captions[i]);
            QCOMPARE(form->cmd[i]->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(form->frame->title(), QString(" 出題順序 "));
        QCOMPARE(form->Option1[0]->text(), QString("番号順に出題"));
        QCOMPARE(form->Option1[1]->text(), QString("ランダムに出題"));
        QVERIFY(form->Option1[0]->isChecked());  // the bank's default order is by number
        // The settings are untouched after init, so the form must show the default screen colour.
        const QColor screen = ui::colour_from_value(data::default_settings()[data::field::screen_colour].toLongLong());
        QCOMPARE(form->palette().color(QPalette::Window), screen);
        QCOMPARE(form->cmd[3]->back_colour(), ui::colour_from_text(program_->theme.button_off_colour));
    }

    // The options are painted in the screen colour, like the form around them, not in the
    // colour the style gives buttons.
    void the_order_options_wear_the_screen_colour() {
        // Stored before the form opens, so the form picks the colour up when it is built.
        const qint64 value = 0x2080C0;
        data::Recordset& settings = program_->context.settings();
        settings.set_value(data::field::screen_colour, value);
        settings.update();
        const QColor screen = ui::colour_from_value(value);
        SubjectForm* form = open_form();
        for (QRadioButton* w : {form->Option1[0], form->Option1[1]}) {
            const QImage shot = w->grab().toImage();
            // Right of the caption: nothing but the background.
            const QColor painted = shot.pixelColor(shot.width() - 6, shot.height() / 2);
            QVERIFY2(painted == screen, qPrintable(w->objectName() + " " + painted.name()));
        }
    }

    void every_control_has_a_spoken_name() {
        SubjectForm* form = open_form();
        QCOMPARE(QAccessible::queryAccessibleInterface(form)->text(QAccessible::Name), QString(" 科目選択"));
        QList<QWidget*> controls{form->frame, form->Option1[0], form->Option1[1]};
        // Every button joins the frame and both options, so a new button without a name fails
        // here.
        form->cmd.for_each([&](int, QWidget* w) { controls << w; });
        for (QWidget* w : controls) {
            const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form->cmd[4])->text(QAccessible::Name), QString("航空法規"));
    }

    void the_order_option_is_stored_at_once() {
        SubjectForm* form = open_form();
        QVERIFY(stored_order(program_->folder));
        // The click alone must write the flag; no subject is chosen and the form stays open.
        QTest::mouseClick(form->Option1[1], Qt::LeftButton);
        QVERIFY(!stored_order(program_->folder));  // stored before any subject is chosen
        form->close();
        // The closed form is deleted later; flushing deferred deletes removes it before the second
        // form opens, so the second can only know the order from the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SubjectForm* again = open_form();
        QVERIFY(again->Option1[1]->isChecked());
        QTest::mouseClick(again->Option1[0], Qt::LeftButton);
        QVERIFY(stored_order(program_->folder));
    }

    // A screen reader selects an option through its accessible action, which changes the
    // selection without a click; the choice is stored all the same.
    void an_order_chosen_without_a_click_is_stored() {
        SubjectForm* form = open_form();
        QVERIFY(stored_order(program_->folder));
        testing_support::act_accessibly(form->Option1[1]);
        QVERIFY(form->Option1[1]->isChecked());
        QVERIFY(!stored_order(program_->folder));
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SubjectForm* again = open_form();
        QVERIFY(again->Option1[1]->isChecked());
        testing_support::act_accessibly(again->Option1[0]);
        QVERIFY(stored_order(program_->folder));
        // The keyboard: the arrow moves the selection within the frame.
        again->activateWindow();
        // Key events reach the focused option only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(again));
        again->Option1[0]->setFocus();
        // Down moves the exclusive selection from the first option to the second, and that change
        // is stored just as a click is.
        QTest::keyClick(again->Option1[0], Qt::Key_Down);
        QVERIFY(again->Option1[1]->isChecked());
        QVERIFY(!stored_order(program_->folder));
    }

    void hover_highlights_one_button_at_a_time() {
        SubjectForm* form = open_form();
        const QColor on = ui::colour_from_text(program_->theme.button_on_colour);
        const QColor off = ui::colour_from_text(program_->theme.button_off_colour);
        QVERIFY(on != off);
        // Returns the indices of lit buttons and fails the test if any other button has a colour
        // other than the off colour.
        auto highlighted = [&] {
            QList<int> lit;
            form->cmd.for_each([&](int i, ui::ColourButton* b) {
                if (b->back_colour() == on) {
                    lit << i;
                } else {
                    QCOMPARE(b->back_colour(), off);
                }
            });
            return lit;
        };
        // 10 is the value the theme holds before any button is hovered and again after the pointer
        // leaves the buttons.
        QCOMPARE(program_->theme.hovered_button, 10);
        move_over(form->cmd[2]);
        QCOMPARE(highlighted(), QList<int>{2});
        QCOMPARE(program_->theme.hovered_button, 2);
        // Moving straight from button 2 to button 5 must turn 2 off, leaving a single lit button.
        move_over(form->cmd[5]);
        QCOMPARE(highlighted(), QList<int>{5});
        move_over(form);
        QCOMPARE(highlighted(), QList<int>{});
        QCOMPARE(program_->theme.hovered_button, 10);
    }

    void pressing_a_button_shows_the_busy_pointer() {
        SubjectForm* form = open_form();
        // A press without a release: the pointer is checked while the button is held, before any
        // click is handled.
        QTest::mousePress(form->cmd[1], Qt::LeftButton);
        QCOMPARE(form->cmd[1]->cursor().shape(), Qt::WaitCursor);
    }

    void choosing_a_subject_opens_it_and_shows_the_practice_window() {
        // A QPointer, so the test can see the form become null once its deferred deletion runs.
        QPointer<SubjectForm> form = open_form();
        QTest::mouseClick(form->cmd[4], Qt::LeftButton);
        QCOMPARE(program_->session.current_subject, QString("航空法規"));
        QCOMPARE(program_->session.question_rs->record_count(), 7);
        QVERIFY(program_->session.question_rs);
        QCOMPARE(program_->session.question_rs->table_name(), QString("航空法規"));
        QCOMPARE(program_->session.question_rs->position(), 0);
        // The subject's questions were stored from 7 down to 1, so number 1 at position 0 shows
        // the chooser sorted them by number.
        QCOMPARE(program_->session.question_rs->value(data::field::number).toInt(), 1);
        QVERIFY(program_->session.order_by_number);
        QVERIFY(form->subject_chosen());
        PracticeWindow* main = program_->application.practice_window();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), QString(" Soranote - 2010年版   【航空法規】"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
    }

    void random_order_is_handed_on() {
        SubjectForm* form = open_form();
        QTest::mouseClick(form->Option1[1], Qt::LeftButton);
        // Button 0 is the first subject, which holds three questions; the random option must reach
        // the session as order_by_number false.
        QTest::mouseClick(form->cmd[0], Qt::LeftButton);
        QCOMPARE(program_->session.current_subject, QString("航空工学"));
        QCOMPARE(program_->session.question_rs->record_count(), 3);
        QVERIFY(!program_->session.order_by_number);
    }

    void from_the_menu_the_quit_button_only_closes() {
        QPointer<SubjectForm> form = open_form(true);
        QCOMPARE(form->cmd[5]->text(), QString("閉じる"));
        bool chosen = true;
        // finished fires before the deferred deletion, so reading subject_chosen through the
        // captured raw pointer is still valid in the handler.
        connect(form, &QDialog::finished, this, [&, f = form.data()] { chosen = f->subject_chosen(); });
        QTest::mouseClick(form->cmd[5], Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        QVERIFY(!chosen);  // the caller sees that nothing was chosen
        // Closing from the menu leaves the database connection open for the practice window.
        QVERIFY(program_->context.db_connection);
    }

    void at_start_up_the_quit_button_ends_the_program() {
        SubjectForm* form = open_form();
        QCOMPARE(form->cmd[5]->text(), QString("終  了"));
        QTest::mouseClick(form->cmd[5], Qt::LeftButton);
        // At start-up the quit button releases the connection and the settings recordset and opens
        // no practice window.
        QVERIFY(!program_->context.db_connection);
        QVERIFY(!program_->context.settings_rs);
        QVERIFY(!program_->application.practice_window());
    }

    void the_close_box_chooses_nothing() {
        SubjectForm* form = open_form(true);
        bool chosen = true;
        // Closing the window is checked to finish the dialog with nothing chosen and to open no
        // question recordset.
        connect(form, &QDialog::finished, this, [&, form] { chosen = form->subject_chosen(); });
        form->close();
        QVERIFY(!chosen);
        QVERIFY(!program_->session.question_rs);
        QVERIFY(program_->context.db_connection);
    }
};

QTEST_MAIN(TestSubjectForm)
#include "test_subject_form.moc"
