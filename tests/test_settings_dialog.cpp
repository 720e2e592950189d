// The settings dialog: its controls as loaded from the settings row, when each value is stored,
// the colour chooser (its start, its cancel, the numbers it stores) and the practice window
// re-themed after the dialog closes.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <deque>
#include <optional>

#include "gui/app/application.h"
#include "core/app/open_database.h"
#include "core/data/connection.h"
#include "core/data/database_builder.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/display/settings_dialog.h"
#include "gui/practice/practice_window.h"
#include "support/gui_helpers.h"
#include "support/message_recorder.h"
#include "support/open_program.h"
#include "support/program_folder.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/colour_dialog.h"
#include "gui/widgets/fonts.h"

using display::SettingsDialog;
using practice::PracticeWindow;
using testing_support::ProgramFolder;

namespace {

// Stored values unlike the defaults, so that loading them is visible. 0x00BBGGRR.
const std::map<QString, QVariant> stored_settings{
    {data::field::screen_colour, 0x102030}, {data::field::question_colour, 0x203040},
    {data::field::answer_colour, 0x304050}, {data::field::button_on, 0x4050A0},
    {data::field::button_off, 0x5060B0},    {data::field::underline_colour, 0x6070C0},
    {data::field::blank_colour, 0x7080D0},  {data::field::font_size, 13},
    {data::field::underline_bold, 0},       {data::field::blank_bold, 1},
    {data::field::error_character, 0},
};

// The colour chooser as a test answers it: a queue of answers (empty optional = cancel), and
// the colours it was started from.
class ColourAnswers {
public:
    // Installs a hook in place of the colour chooser. Each call first records the colour it was
    // started from, then takes the front of `answers`. An empty queue returns no colour, which the
    // dialog treats as a cancel, so a test that queues nothing sees every chooser cancelled.
    ColourAnswers() {
        ui::set_colour_hook([this](const QColor& initial) -> std::optional<QColor> {
            started_from.append(initial);
            if (answers.empty()) {
                return std::nullopt;
            }
            const std::optional<QColor> a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    // Clears the hook with an empty function, so the lambda that captured `this` is never called
    // after this object is gone.
    ~ColourAnswers() { ui::set_colour_hook({}); }
    // Used front first, one entry for each time the chooser opens. An entry with no colour cancels
    // that opening.
    std::deque<std::optional<QColor>> answers;
    // Appended before the queue is checked, so cancelled openings are counted too.
    QList<QColor> started_from;
};

// QTest presses at the widget's centre when no position is given, so the double-click lands on the
// swatch itself.
void double_click(QWidget* w) {
    QTest::mouseDClick(w, Qt::LeftButton);
}

}  // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::OpenProgram> program_;
    // Made in `init` after the program. `cleanup` resets the program first, so the hook is still
    // installed while the program is torn down.
    std::unique_ptr<ColourAnswers> colours_;

    // What the file holds now, read through a connection of its own.
    QVariant stored(const QString& field) const {
        // Opens a separate connection and reads the settings table afresh. The result is what the
        // file holds, not the values cached in the program's own recordset.
        auto c = data::Connection::open(program_->folder.database(), testing_support::test_password);
        return data::open_recordset(*c, data::table::settings)->value(field);
    }

    SettingsDialog* open_dialog() {
        // `show()` returns at once, unlike a modal run, so the test can drive the dialog step by
        // step.
        auto* dialog = new SettingsDialog(program_->context);
        dialog->show();
        return dialog;
    }

private slots:
    void init() {
        // Each test starts from a fresh program with a three-subject sample bank and the
        // non-default `stored_settings`, then installs the colour hook.
        program_ = std::make_unique<testing_support::OpenProgram>(testing_support::sample_bank(3), stored_settings);
        colours_ = std::make_unique<ColourAnswers>();
    }
    void cleanup() {
        // The program goes before the hook, the reverse of the order `init` makes them in.
        program_.reset();
        colours_.reset();
    }

    // Every swatch takes Tab and opens the chooser with Enter or Space, or through a screen
    // reader's press, as a double-click does.
    void swatches_open_by_keyboard() {
        // One of "Enter", "Space" or "press"; the last uses the accessibility press action.
        QFETCH(QString, way);
        SettingsDialog* dialog = open_dialog();
        // Key clicks go to the focus widget, and focus only moves while the window is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QList<QWidget*> stops;
        QWidget* first = dialog->focusWidget();
        // Walks the Tab chain, recording each focused widget, until focus comes back to the first.
        // The cap of 20 steps ends the loop if the chain never returns to its start.
        for (int i = 0; i < 20; ++i) {
            stops << dialog->focusWidget();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            if (dialog->focusWidget() == first) {
                break;
            }
        }
        // For every swatch, checks four things: it is a Tab stop, it is spoken as a Button, its
        // description mentions Enter, and one press opens the chooser and stores the answer.
        for (int i = 0; i < SettingsDialog::colour_count; ++i) {
            QLabel* swatch = dialog->color[i];
            QVERIFY2(stops.contains(swatch), qPrintable(swatch->objectName()));
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(swatch);
            QCOMPARE(spoken->role(), QAccessible::Button);
            QVERIFY(spoken->text(QAccessible::Description).contains("Enter"));
            // The red part differs for each swatch, e.g. swatch 3 gets (0x13, 0x20, 0x30). A value
            // written to the wrong field therefore fails the comparison.
            const QColor chosen(0x10 + i, 0x20, 0x30);
            colours_->answers.push_back(chosen);
            swatch->setFocus();
            if (way == "Enter") {
                QTest::keyClick(swatch, Qt::Key_Return);
            } else if (way == "Space") {
                QTest::keyClick(swatch, Qt::Key_Space);
            } else {
                spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
            // One more start per swatch proves that each key or action opened the chooser exactly
            // once.
            QCOMPARE(colours_->started_from.size(), i + 1);
            QCOMPARE(swatch->palette().color(QPalette::Window), chosen);
            // The chosen colour is already in the file while the dialog is still open.
            QCOMPARE(stored(SettingsDialog::colour_field(i)).toLongLong(), ui::colour_value(chosen));
        }
        dialog->close();
    }
    void swatches_open_by_keyboard_data() {
        // Row names become the test's data tags; the `way` value is what the test function
        // branches on.
        QTest::addColumn<QString>("way");
        QTest::newRow("Enter") << QString("Enter");
        QTest::newRow("Space") << QString("Space");
        QTest::newRow("screen reader") << QString("press");
    }

    void controls_and_captions() {
        SettingsDialog* dialog = open_dialog();
        // The dialog's window title begins with a space, and the comparison keeps it.
        QCOMPARE(dialog->objectName(), QString("setting"));
        QCOMPARE(dialog->windowTitle(), QString(" 設定"));
        const QStringList captions{"画面の色",        "問題の色",        "解答の色",     "フォントサイズ",
                                   "ボタン ON  の色", "ボタン OFF の色", "問題下線の色", "問題空欄の色"};
        for (int i = 0; i < captions.size(); ++i) {
            // Labels are found by object name `lbl_0` to `lbl_7`, and the i-th one must carry the
            // i-th caption.
            QCOMPARE(dialog->findChild<QLabel*>(QString("lbl_%1").arg(i))->text(), captions[i]);
        }
        // ON and OFF line up only in the fixed-pitch font.
        QCOMPARE(dialog->lbl[4]->font().family(), ui::fixed_pitch_font);
        // The two button captions use the fixed-pitch font, while the others keep the proportional
        // font at 9.75 points.
        QCOMPARE(dialog->lbl[5]->font().family(), ui::fixed_pitch_font);
        QCOMPARE(dialog->lbl[0]->font().family(), ui::proportional_font);
        QCOMPARE(dialog->lbl[0]->font().pointSizeF(), 9.75);
        // Two group boxes hold the underline and blank settings.
        QCOMPARE(dialog->Frame1[0]->title(), QString("下線表示の設定"));
        QCOMPARE(dialog->Frame1[1]->title(), QString("空欄表示の設定"));
        QCOMPARE(dialog->Check1[0]->text(), QString("強調表示"));
        QCOMPARE(dialog->Check1[1]->text(), QString("強調表示"));
        QCOMPARE(dialog->Check1[2]->text(), QString("エラー キャラクターを表示"));
        QCOMPARE(dialog->Check1[3]->text(), QString("解説を表示する"));
        // Swatch 5 and check box 0 sit in the first group box; swatch 6 and check box 1 sit in the
        // second.
        QVERIFY(dialog->Frame1[0]->isAncestorOf(dialog->color[5]));
        QVERIFY(dialog->Frame1[0]->isAncestorOf(dialog->Check1[0]));
        QVERIFY(dialog->Frame1[1]->isAncestorOf(dialog->color[6]));
        QVERIFY(dialog->Frame1[1]->isAncestorOf(dialog->Check1[1]));
        QCOMPARE(dialog->cmd->text(), QString("閉じる"));
        // The close button, the size list and every swatch show the pointing-hand cursor.
        QCOMPARE(dialog->cmd->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(dialog->cmb->cursor().shape(), Qt::PointingHandCursor);
        QStringList sizes;
        for (int i = 0; i < dialog->cmb->count(); ++i) {
            sizes << dialog->cmb->itemText(i);
        }
        // The list holds exactly 10 to 14. The range test below and `setting_in_range` clamp to
        // these ends.
        QCOMPARE(sizes, (QStringList{"10", "11", "12", "13", "14"}));
        for (int i = 0; i < SettingsDialog::colour_count; ++i) {
            // Swatches are found by object name `color_0` to `color_6`, the same widgets as
            // `color[i]`.
            QLabel* swatch = dialog->findChild<QLabel*>(QString("color_%1").arg(i));
            QCOMPARE(swatch->toolTip(), QString(" ダブルクリックして色を選択 "));
            QCOMPARE(swatch->cursor().shape(), Qt::PointingHandCursor);
        }
        // A swatch is spoken as the caption beside it.
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->color[0])->text(QAccessible::Name),
                 QString("画面の色"));
        // Both the first and the last swatch take their accessible name from their caption.
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->color[6])->text(QAccessible::Name),
                 QString("問題空欄の色"));
    }

    // A stored size outside the list (another program's, or a hand edit) is read as the nearest
    // size the list has; the dialog shows that one and closing keeps it.
    void a_size_outside_the_list_reads_as_its_nearest_end_data() {
        // 9 lies below the list and is shown as 10; 1000 lies above it and is shown as 14.
        QTest::addColumn<int>("stored_size");
        QTest::addColumn<QString>("shown");
        QTest::newRow("9") << 9 << "10";
        QTest::newRow("1000") << 1000 << "14";
    }
    void a_size_outside_the_list_reads_as_its_nearest_end() {
        QFETCH(int, stored_size);
        QFETCH(QString, shown);
        // Writing through the context's own recordset and calling `update()` puts the odd size in
        // place before the dialog loads its controls from that recordset.
        data::Recordset& settings = program_->context.settings();
        settings.set_value(data::field::font_size, stored_size);
        settings.update();
        SettingsDialog* dialog = open_dialog();
        QCOMPARE(dialog->cmb->currentText(), shown);
        // Closing with the button stores what the list shows, so the file ends up holding the
        // clamped size rather than 9 or 1000.
        QTest::mouseClick(dialog->cmd, Qt::LeftButton);
        QCOMPARE(stored(data::field::font_size).toString(), shown);
    }

    void opening_shows_the_stored_values() {
        SettingsDialog* dialog = open_dialog();
        // The seven colour fields in swatch order. `colour_field(i)` must map index i to the i-th
        // entry.
        const QStringList fields{data::field::screen_colour, data::field::question_colour,
                                 data::field::answer_colour, data::field::button_on,
                                 data::field::button_off,    data::field::underline_colour,
                                 data::field::blank_colour};
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(SettingsDialog::colour_field(i), fields[i]);
            // The stored number is 0x00BBGGRR, so 0x102030 becomes red 0x30, green 0x20 and blue
            // 0x10.
            const QColor expected = ui::colour_from_value(stored_settings.at(fields[i]).toLongLong());
            QCOMPARE(dialog->color[i]->palette().color(QPalette::Window), expected);
        }
        // `font_size` 13 selects the entry "13".
        QCOMPARE(dialog->cmb->currentText(), QString("13"));
        // The boxes follow underline_bold 0, blank_bold 1 and error_character 0.
        // `show_explanation` is absent from `stored_settings`, and its box still starts checked.
        QVERIFY(!dialog->Check1[0]->isChecked());
        QVERIFY(dialog->Check1[1]->isChecked());
        QVERIFY(!dialog->Check1[2]->isChecked());
        QVERIFY(dialog->Check1[3]->isChecked());  // never set: the explanations are shown
    }

    void storage_moments_data() {
        QTest::addColumn<QString>("way_out");
        QTest::addColumn<bool>("size_stored");
        // Only the close button stores the size. The close box and Escape leave the size
        // unchanged, but they still store the check boxes.
        QTest::newRow("閉じる") << "button" << true;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("Escape") << "escape" << false;
    }

    void storage_moments() {
        QFETCH(QString, way_out);
        QFETCH(bool, size_stored);
        // One answer for the single double-click below.
        colours_->answers.push_back(QColor(0x11, 0x22, 0x33));
        // A `QPointer` is used because closing may delete the dialog. The visibility check later
        // accepts either a deleted or a hidden dialog.
        QPointer<SettingsDialog> dialog = open_dialog();
        dialog->cmb->setCurrentText("11");
        // Each box flips from its loaded state: underline 0 to 1, blank 1 to 0, error character 0
        // to 1, and explanations from checked to 0.
        for (int i = 0; i < 4; ++i) {
            QCheckBox* box = dialog->Check1[i];
            // x = 6 lands on the check indicator rather than on the caption text.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));  // on the box itself
        }
        double_click(dialog->color[2]);
        // A colour is in the file at once; the rest waits for the dialog to close.
        QCOMPARE(stored(data::field::answer_colour).toLongLong(), 0x332211);
        // The check boxes and the size are still at their loaded values until the dialog closes.
        QCOMPARE(stored(data::field::underline_bold).toInt(), 0);
        QCOMPARE(stored(data::field::font_size).toInt(), 13);
        if (way_out == "button") {
            QTest::mouseClick(dialog->cmd, Qt::LeftButton);
        } else if (way_out == "close") {
            dialog->close();
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // Any of the three ways out must leave the dialog hidden or deleted.
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(stored(data::field::underline_bold).toInt(), 1);
        QCOMPARE(stored(data::field::blank_bold).toInt(), 0);
        QCOMPARE(stored(data::field::error_character).toInt(), 1);
        // The explanation setting is written as a real 0, not left null.
        QVERIFY(!stored(data::field::show_explanation).isNull());
        QCOMPARE(stored(data::field::show_explanation).toInt(), 0);
        QCOMPARE(stored(data::field::font_size).toString(), QString(size_stored ? "11" : "13"));
        QCOMPARE(stored(data::field::answer_colour).toLongLong(), 0x332211);  // closing undoes nothing
    }

    void colours_read_back_as_the_same_number_data() {
        // Each row gives a swatch index, the colour the chooser returns, and the number the file
        // must hold.
        QTest::addColumn<int>("swatch");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<qint64>("number");
        // Red, green and blue differ, so that a swapped byte order shows.
        const QColor colours[] = {{0x12, 0x34, 0x56}, {0xFE, 0x01, 0x80}, {0x00, 0x00, 0xFF},
                                  {0xFF, 0x00, 0x00}, {0x0A, 0xB0, 0x0C}, {0xFF, 0xFF, 0xFF},
                                  {0x01, 0x02, 0x03}};
        // One row per swatch, named after its field. The number is red | green<<8 | blue<<16, so
        // (0x12, 0x34, 0x56) gives 0x563412 and (0xFE, 0x01, 0x80) gives 0x8001FE.
        for (int i = 0; i < SettingsDialog::colour_count; ++i) {
            const QColor c = colours[i];
            QTest::newRow(qPrintable(SettingsDialog::colour_field(i)))
                << i << c << (qint64(c.red()) | qint64(c.green()) << 8 | qint64(c.blue()) << 16);
        }
    }

    void colours_read_back_as_the_same_number() {
        QFETCH(int, swatch);
        QFETCH(QColor, chosen);
        QFETCH(qint64, number);
        const QString field = SettingsDialog::colour_field(swatch);
        colours_->answers.push_back(chosen);
        SettingsDialog* dialog = open_dialog();
        // Uses the row's single queued answer.
        double_click(dialog->color[swatch]);
        QCOMPARE(dialog->color[swatch]->palette().color(QPalette::Window), chosen);
        // The file and the program's recordset must agree, the recordset holding the number as
        // decimal text.
        QCOMPARE(stored(field).toLongLong(), number);
        QCOMPARE(program_->context.settings().text(field), QString::number(number));
        // Closing and then flushing deferred deletes means the next dialog is built afresh from
        // the stored values.
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SettingsDialog* again = open_dialog();
        QCOMPARE(again->color[swatch]->palette().color(QPalette::Window), chosen);
    }

    void the_chooser_starts_from_the_swatch_and_cancel_changes_nothing() {
        const QColor chosen(0xC0, 0x10, 0x20);
        // The first opening gets a colour and the next two are cancelled.
        colours_->answers = {chosen, std::nullopt, std::nullopt};
        SettingsDialog* dialog = open_dialog();
        // Swatch 1 is the question colour and swatch 4 the button-off colour.
        double_click(dialog->color[1]);
        double_click(dialog->color[4]);  // cancelled after a choice elsewhere
        double_click(dialog->color[1]);  // cancelled on the swatch just chosen
        // Each chooser starts from its swatch's current colour. The third start is therefore
        // `chosen`, not the stored question colour.
        const QList<QColor> expected_starts{
            ui::colour_from_value(stored_settings.at(data::field::question_colour).toLongLong()),
            ui::colour_from_value(stored_settings.at(data::field::button_off).toLongLong()), chosen};
        QCOMPARE(colours_->started_from, expected_starts);
        // A cancel leaves both the swatch and the file as they were.
        QCOMPARE(dialog->color[4]->palette().color(QPalette::Window), expected_starts[1]);
        QCOMPARE(stored(data::field::button_off), stored_settings.at(data::field::button_off));
        QCOMPARE(dialog->color[1]->palette().color(QPalette::Window), chosen);
        QCOMPARE(stored(data::field::question_colour).toLongLong(), ui::colour_value(chosen));
    }

    void a_new_on_colour_lights_the_dialog_button_at_the_next_hover() {
        const QColor chosen(0x20, 0xA0, 0x40);
        colours_->answers.push_back(chosen);
        SettingsDialog* dialog = open_dialog();
        // The first hover shows the ON colour loaded from `button_on`.
        testing_support::move_over(dialog->cmd);
        const QColor before = ui::colour_from_value(stored_settings.at(data::field::button_on).toLongLong());
        QCOMPARE(dialog->cmd->back_colour(), before);
        // Moving away means the next hover over the button is a new entry.
        testing_support::move_over(dialog);
        // Swatch 3 is `button_on`, in field order.
        double_click(dialog->color[3]);
        testing_support::move_over(dialog->cmd);
        QCOMPARE(dialog->cmd->back_colour(), chosen);
    }

    // A bigger size wraps a long choice onto more lines: the rows are laid out again at once, so
    // that no line is cut off and each text stays centred on its button.
    void a_new_text_size_lays_the_answer_rows_out_again() {
        // The first choice of question 0 in every subject is made very long, so it wraps onto
        // several lines.
        auto bank = testing_support::sample_bank(3);
        for (auto& subject : bank) {
            subject.questions[0].choices[0] = QString("揚力係数は迎角とともにほぼ直線的に増加する。").repeated(5);
        }
        // The program is restarted at size 10, so that moving to 14 must add lines.
        auto settings = stored_settings;
        settings[data::field::font_size] = 10;
        program_.reset();
        program_ = std::make_unique<testing_support::OpenProgram>(bank, settings);
        // Choosing subject 0 opens the practice window that holds the answer labels.
        testing_support::choose_subject(program_->application, 0);
        PracticeWindow* main = program_->application.practice_window();
        QVERIFY(main);
        QLabel* long_choice = main->lbl[1];
        const int old_height = long_choice->height();
        // At size 10 the label is already tall enough for its text.
        QVERIFY(old_height >= long_choice->heightForWidth(long_choice->width()));

        // The menu runs the dialog and returns only after it has closed. The dialog is therefore
        // driven from a zero-delay timer, queued when the application reports the dialog shown;
        // the timer fires inside the dialog's own event loop.
        connect(&program_->application, &app::Application::settings_dialog_shown, this, [](SettingsDialog* dialog) {
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->cmb->setCurrentText("14");
                QTest::mouseClick(dialog->cmd, Qt::LeftButton);
            });
        });
        main->menu_setting->trigger();
        QCOMPARE(long_choice->font().pointSizeF(), 14.0);
        // The same width now needs more height than before.
        QVERIFY(long_choice->heightForWidth(long_choice->width()) > old_height);  // it takes more lines now
        // Each answer label 1 to 5 must be tall enough for its text and centred within 1 pixel of
        // its button `cmd[k]`.
        for (int k = 1; k <= 5; ++k) {
            QLabel* label = main->lbl[k];
            const QString which = QString::number(k);
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(which));
            QVERIFY2(qAbs(label->geometry().center().y() - main->cmd[k]->geometry().center().y()) <= 1,
                     qPrintable(which));
        }
    }

    // The menu entry: clock stopped while the dialog is up, theme applied when it has closed.
    void the_menu_rethemes_the_practice_window() {
        testing_support::choose_subject(program_->application, 0);
        PracticeWindow* main = program_->application.practice_window();
        QVERIFY(main);
        // `timer[0]` is the clock, which runs while practising.
        QVERIFY(main->timer[0].isActive());
        // Five distinct colours, one for each of the first five swatches in field order: screen,
        // question, answer, ON, OFF.
        const QColor screen(0x11, 0x22, 0x33), question(0x44, 0x55, 0x66), answer(0x77, 0x88, 0x99),
            on(0xAA, 0xBB, 0xCC), off(0xDD, 0xEE, 0x01);
        colours_->answers = {screen, question, answer, on, off};
        // Starts true, so the test fails if the timer callback never ran.
        bool clock_ran_meanwhile = true;
        bool centred = false;
        // Captures locals by reference. This holds only because the callback runs inside
        // `trigger()`, while these locals still exist.
        connect(&program_->application, &app::Application::settings_dialog_shown, this, [&](SettingsDialog* dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                clock_ran_meanwhile = main->timer[0].isActive();
                // "Centred" means the two frame centres lie within 40 pixels of each other,
                // measured as a Manhattan distance.
                centred =
                    (dialog->frameGeometry().center() - main->frameGeometry().center()).manhattanLength() <
                    40;
                QVERIFY(dialog->isModal());
                // Uses up the five queued answers in order.
                for (int i = 0; i < 5; ++i) {
                    double_click(dialog->color[i]);
                }
                dialog->cmb->setCurrentText("14");
                QTest::mouseClick(dialog->cmd, Qt::LeftButton);
            });
        });
        // A button is hovered before opening, so the reset of the highlight after closing can be
        // seen.
        testing_support::move_over(main->cmd[2]);
        QCOMPARE(program_->theme.hovered_button, 2);
        main->menu_setting->trigger();
        // The clock was stopped while the dialog was up; the next check shows it running again
        // afterwards.
        QVERIFY(!clock_ran_meanwhile);
        QVERIFY(centred);
        QVERIFY(main->timer[0].isActive());
        // After flushing deferred deletes, the closed dialog must no longer be a child of the
        // practice window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main->findChildren<SettingsDialog*>().isEmpty());  // the next opening builds anew

        QCOMPARE(stored(data::field::font_size).toString(), QString("14"));
        // The screen colour reaches both the main surface and the question text box's background.
        QCOMPARE(main->findChild<QWidget*>("main_surface")->palette().color(QPalette::Window), screen);
        QCOMPARE(main->txt->palette().color(QPalette::Base), screen);
        // Labels 6, 7, 9, 10, 11 and 12 take the question colour, as does the line of `shape`.
        for (int i : {6, 7, 9, 10, 11, 12}) {
            QCOMPARE(main->lbl[i]->palette().color(QPalette::WindowText), question);
        }
        QCOMPARE(main->shape->line_colour(), question);
        // Each answer label takes the answer colour and the new size.
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(main->lbl[k]->palette().color(QPalette::WindowText), answer);
            QCOMPARE(main->lbl[k]->font().pointSizeF(), 14.0);
        }
        // The question text takes the new colour and size.
        QTextCursor first(main->txt->document());
        // `charFormat()` reports the character before the cursor, so the cursor moves right once
        // to read the first character.
        first.movePosition(QTextCursor::Right);
        QCOMPARE(first.charFormat().foreground().color(), question);
        QCOMPARE(first.charFormat().fontPointSize(), 14.0);
        // Every button is OFF at once, the hidden ones too, and the highlight starts afresh.
        QCOMPARE(program_->theme.hovered_button, 10);
        // `for_each` visits every button, hidden ones included.
        main->cmd.for_each([&](int i, ui::ColourButton* b) {
            QVERIFY2(b->back_colour() == off, qPrintable(QString::number(i)));
        });
        // The theme keeps the button colours as decimal text of the stored number.
        QCOMPARE(program_->theme.button_on_colour, QString::number(ui::colour_value(on)));
        QCOMPARE(program_->theme.button_off_colour, QString::number(ui::colour_value(off)));
        // The first hover after closing lights the button with the new ON colour.
        testing_support::move_over(main->cmd[2]);
        QCOMPARE(main->cmd[2]->back_colour(), on);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
