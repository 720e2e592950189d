// The print options dialog: its controls, the printer list, the print modes it records, the
// current printer it remembers, the clock around it and the hover highlight.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QtTest>

#include "gui/app/application.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/print/print_options_dialog.h"
#include "gui/print/printers.h"
#include "gui/print/printing_window.h"
#include "support/gui_helpers.h"
#include "support/pdf_printers.h"
#include "support/practice_run.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/twips.h"

using print::PrintOptionsDialog;
using testing_support::PdfPrinters;

namespace {

// A colour counts as dark red when red is above 110 and green and blue are both below 80; the
// (192, 0, 0) entry colour passes, while white and edge pixels blended far toward white, such as
// (224, 128, 128), fail.
bool dark_red(const QColor& c) { return c.red() > 110 && c.green() < 80 && c.blue() < 80; }

// The leftmost and rightmost columns of `area` in which `image` has a dark red pixel; (-1, -1)
// when it has none.
std::pair<int, int> red_columns(const QImage& image, const QRect& area) {
    std::pair<int, int> columns{-1, -1};
    // Each column stops at its first dark red pixel, so first is set once, by the leftmost such
    // column, and second is overwritten by each later one; red only in columns 12 and 40 gives
    // (12, 40).
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (dark_red(image.pixelColor(x, y))) {
                columns.first = columns.first < 0 ? x : columns.first;
                columns.second = x;
                break;
            }
        }
    }
    return columns;
}

}  // namespace

// Each test gets a fresh practice run, a fresh temporary output folder and a PDF printer list
// whose state the test can read or change while the dialog is open.
class TestPrintOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::PracticeRun> run_;
    // Shared with the installed PdfPrinters, so a test can rename printers mid-dialog and
    // afterwards read which printers were opened.
    std::shared_ptr<PdfPrinters::State> printers_;
    // Handed to the printer list as its folder; init creates it before use_printers reads its
    // path.
    std::unique_ptr<QTemporaryDir> out_;
    // Counts calls of the resume callback that open_dialog gives the dialog; init sets it back to
    // 0.
    int resumed_ = 0;

    // Replaces both the shared state and the application's printer list, so it must run after run_
    // and out_ exist. Later edits to printers_ reach the installed list through the shared
    // pointer.
    void use_printers(const QStringList& names, const QString& default_name) {
        printers_ = std::make_shared<PdfPrinters::State>();
        printers_->names = names;
        printers_->default_name = default_name;
        printers_->folder = out_->path();
        run_->application.set_printer_list(std::make_unique<PdfPrinters>(printers_));
    }

    // The dialog on its own, counting how often it lets the clock go on.
    PrintOptionsDialog* open_dialog() {
        // The dialog is built straight from the run's theme and printer list with run_->main() as
        // parent, bypassing the menu, so no printing window follows it.
        auto* dialog = new PrintOptionsDialog(
            run_->theme, run_->application.printers(), [this] { ++resumed_; }, run_->main());
        dialog->show();
        dialog->activateWindow();
        // Tests click and type into the dialog, so it must be active first; failing that, qFatal
        // stops the whole run rather than one test.
        if (!QTest::qWaitForWindowActive(dialog)) {
            qFatal("the print options did not become active");
        }
        return dialog;
    }

    // Through the menu: `act` works the dialog; a printing window that follows runs at once.
    void through_menu(std::function<void(PrintOptionsDialog*)> act) {
        // The connections sit in shared pointers so each lambda can disconnect itself on its first
        // call, leaving later dialogs and printing windows, such as one opened afterwards by the
        // same test, untouched.
        auto options = std::make_shared<QMetaObject::Connection>();
        auto printing = std::make_shared<QMetaObject::Connection>();
        *options = connect(&run_->application, &app::Application::print_options_shown, this,
                           [=](PrintOptionsDialog* dialog) {
                               disconnect(*options);
                               // act is queued rather than run inside the signal, so it runs once
                               // the dialog is up; with the dialog as the timer's context, the
                               // call is dropped if the dialog is destroyed first.
                               QTimer::singleShot(0, dialog, [=] { act(dialog); });
                           });
        *printing = connect(&run_->application, &app::Application::printing_shown, this,
                            [=](print::PrintingWindow* window) {
                                disconnect(*printing);
                                // With a zero interval the printing window's timer fires on the
                                // next pass of the event loop, so the job goes through without a
                                // wait.
                                window->Timer->setInterval(0);
                            });
        run_->main()->menu_print->trigger();
    }

private slots:
    // run_ and out_ are made before use_printers, which needs both; "home" and "Home" differ only
    // by case, which current_printer_is_remembered relies on.
    void init() {
        out_ = std::make_unique<QTemporaryDir>();
        run_ = std::make_unique<testing_support::PracticeRun>(testing_support::sample_bank(3));
        use_printers({"office", "home", "Home"}, "office");
        run_->choose(data::table::law);
        resumed_ = 0;
    }
    // Only the run is dropped here; out_ and printers_ are replaced by the next init.
    void cleanup() { run_.reset(); }

    void controls_and_captions() {
        PrintOptionsDialog* dialog = open_dialog();
        QCOMPARE(dialog->objectName(), QString("printselect"));
        QCOMPARE(dialog->windowTitle(), QString(" 印刷"));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        // The title bar may offer the close button but neither minimise nor maximise.
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog->size(), QSize(ui::twips(3960), ui::twips(2475)));
        QCOMPARE(dialog->Frame1->title(), QString());
        QCOMPARE(dialog->Frame1->geometry(), ui::twips_rect(120, 0, 3735, 1815));
        struct Control {
            QWidget* widget;
            const char* name;
            QString caption;
            QString tip;
            QRect at;
        };
        const QString answer_tip = " あわせて解答も印刷します ";
        // Each row gives object name, caption, tooltip with its surrounding spaces, and geometry
        // in twips.
        const Control controls[] = {
            {dialog->Option1[0], "Option1_0", "この問題を印刷", " この問題のみを印刷します ",
             ui::twips_rect(360, 240, 1575, 375)},
            {dialog->Check1[0], "Check1_0", "解答を印刷", answer_tip, ui::twips_rect(2160, 285, 1335, 255)},
            {dialog->Option1[1], "Option1_1", "この科目を印刷", " この科目の問題すべてを印刷します ",
             ui::twips_rect(360, 720, 1575, 375)},
            {dialog->Check1[1], "Check1_1", "解答を印刷", answer_tip, ui::twips_rect(2160, 765, 1335, 255)},
            {dialog->cmd[1], "cmd_1", "印　刷", " 印刷を実行します ", ui::twips_rect(1545, 1965, 1095, 375)},
            {dialog->cmd[0], "cmd_0", "キャンセル", " 印刷処理をキャンセルします ",
             ui::twips_rect(2745, 1965, 1095, 375)},
        };
        for (const Control& c : controls) {
            QCOMPARE(c.widget->objectName(), QString(c.name));
            // Read through the "text" property so radio buttons, check boxes and the cmd buttons
            // are compared the same way.
            QCOMPARE(c.widget->property("text").toString(), c.caption);
            QCOMPARE(c.widget->toolTip(), c.tip);
            QCOMPARE(c.widget->geometry(), c.at);
        }
        QVERIFY(dialog->Frame1->isAncestorOf(dialog->Option1[1]));
        QVERIFY(dialog->Frame1->isAncestorOf(dialog->cmb));
        QCOMPARE(dialog->cmb->geometry(), ui::twips_rect(600, 1320, 2775, 300));
        // The design-time state.
        QVERIFY(dialog->Option1[0]->isChecked());
        QVERIFY(!dialog->Option1[1]->isChecked());
        // Only the answer box on the chosen row is enabled: Option1[0] starts checked, so
        // Check1[0] is enabled and Check1[1] is not.
        QVERIFY(!dialog->Check1[0]->isChecked() && dialog->Check1[0]->isEnabled());
        QVERIFY(!dialog->Check1[1]->isChecked() && !dialog->Check1[1]->isEnabled());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(dialog->cmd[i]->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(dialog->cmd[i]->back_colour(), QApplication::palette().color(QPalette::Button));
        }
        // The keyboard starts on キャンセル, and 印刷 is next.
        QCOMPARE(dialog->focusWidget(), dialog->cmd[0]);
        QCOMPARE(dialog->cmd[0]->nextInFocusChain(), dialog->cmd[1]);
    }

    // "shown" is the expected current entry: the default printer when one is named, else the first
    // in the list.
    void printer_list_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("default_name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default first") << QStringList{"office", "home"} << "office"
                                       << "office";
        QTest::newRow("default second") << QStringList{"office", "home"} << "home"
                                        << "home";
        QTest::newRow("no default: the first") << QStringList{"office", "home"} << ""
                                               << "office";
    }
    void printer_list() {
        QFETCH(QStringList, names);
        QFETCH(QString, default_name);
        QFETCH(QString, shown);
        use_printers(names, default_name);
        PrintOptionsDialog* dialog = open_dialog();
        QStringList items;
        for (int i = 0; i < dialog->cmb->count(); ++i) {
            items << dialog->cmb->itemText(i);
        }
        // The combo lists every printer, in the printer list's order.
        QCOMPARE(items, names);
        QCOMPARE(dialog->cmb->currentText(), shown);
        QVERIFY(dialog->cmd[1]->isEnabled());
        QCOMPARE(dialog->cmd[0]->text(), QString("キャンセル"));
    }

    // With no printers the combo holds one placeholder entry, 印刷 is disabled and キャンセル reads 閉じる.
    void without_printers() {
        use_printers({}, "");
        // Stopped first, so the later isActive check proves closing the dialog started the clock
        // again rather than that it never stopped.
        run_->main()->timer[0].stop();
        QPointer<PrintOptionsDialog> dialog;
        through_menu([&](PrintOptionsDialog* d) {
            dialog = d;
            QCOMPARE(d->cmb->count(), 1);
            QCOMPARE(d->cmb->currentIndex(), 0);
            QCOMPARE(d->cmb->currentText(), QString(" 利用可能なプリンターがありません"));
            QCOMPARE(d->cmb->palette().color(QPalette::Text), QColor(192, 0, 0));
            QCOMPARE(d->cmb->palette().color(QPalette::Base),
                     QApplication::palette().color(QPalette::Button));
            QCOMPARE(d->cmd[0]->text(), QString("閉じる"));
            QVERIFY(!d->cmd[1]->isEnabled());
            QVERIFY(!run_->main()->timer[0].isActive());

            // As drawn on screen: in dark red, and the whole entry, as wide as the same text
            // drawn on its own in the list's type (not cut short or ended with "…").
            const QImage shown = d->cmb->grab().toImage();
            QStyleOptionComboBox option;
            option.initFrom(d->cmb);
            // The search is bounded by the edit field so the frame and drop-down arrow are not
            // counted.
            const QRect field =
                d->cmb->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, d->cmb);
            const auto drawn = red_columns(shown, field);
            QVERIFY2(drawn.first >= 0, "the entry is not dark red");
            const QString entry = d->cmb->currentText();
            // The reference is the entry's advance width plus 10 px of margin on each side, as
            // tall as the grab, so the full text fits.
            QImage alone(QFontMetrics(d->cmb->font()).horizontalAdvance(entry) + 20, shown.height(),
                         QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter painter(&alone);
                painter.setFont(d->cmb->font());
                painter.setPen(QColor(192, 0, 0));
                painter.drawText(alone.rect().adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, entry);
            }
            const auto whole = red_columns(alone, alone.rect());
            QVERIFY(whole.first >= 0);
            // Widths, not positions, are compared, with 2 px of slack; a clipped or elided entry
            // would come out narrower.
            QVERIFY2(std::abs((drawn.second - drawn.first) - (whole.second - whole.first)) <= 2,
                     qPrintable(QString("drawn %1 px wide, whole entry %2 px")
                                    .arg(drawn.second - drawn.first)
                                    .arg(whole.second - whole.first)));
            // Closing with 閉じる must delete the dialog, restart the clock and open no printer, as
            // checked below.
            d->cmd[0]->click();
        });
        // The QPointer is null only once the dialog object has been deleted.
        QVERIFY(!dialog);
        QVERIFY(run_->main()->timer[0].isActive());
        QVERIFY(printers_->opened.isEmpty());
    }

    // What print_mode the clicks leave, whichever boxes were ticked on the way.
    void print_mode_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("mode");
        // Modes: 1 is this question alone, 2 adds its answers, 3 is the whole subject, 4 adds
        // answers; a tick on the unchosen row is ignored.
        QTest::newRow("as opened") << QStringList{} << 1;
        QTest::newRow("answers") << QStringList{"check0"} << 2;
        QTest::newRow("subject") << QStringList{"option1"} << 3;
        QTest::newRow("subject with answers") << QStringList{"option1", "check1"} << 4;
        QTest::newRow("tick left on the subject row") << QStringList{"option1", "check1", "option0"} << 1;
        QTest::newRow("tick left on the question row") << QStringList{"check0", "option1"} << 3;
        QTest::newRow("ticked twice is unticked") << QStringList{"check0", "check0"} << 1;
        QTest::newRow("greyed counts as ticked") << QStringList{"option1", "grey1"} << 4;
    }
    void print_mode() {
        QFETCH(QStringList, clicks);
        QFETCH(int, mode);
        int chosen = 0;
        QPointer<PrintOptionsDialog> dialog = open_dialog();
        for (const QString& c : clicks) {
            // The trailing digit is the index: "option1" clicks Option1[1], "check0" clicks
            // Check1[0], "grey1" greys Check1[1].
            const int i = c.back().digitValue();
            // Focus is moved away before each click so the check below proves the click itself
            // sent focus to キャンセル.
            dialog->cmb->setFocus();  // anywhere but キャンセル
            if (c.startsWith("option")) {
                QTest::mouseClick(dialog->Option1[i], Qt::LeftButton);
            } else if (c.startsWith("check")) {
                // Clicked 6 px in from the left edge, half way down, rather than at the widget's
                // centre.
                QTest::mouseClick(dialog->Check1[i], Qt::LeftButton, {},
                                  QPoint(6, dialog->Check1[i]->height() / 2));
            } else {
                // Greying is set directly rather than clicked, so it skips the focus check.
                dialog->Check1[i]->setTristate(true);
                dialog->Check1[i]->setCheckState(Qt::PartiallyChecked);
                continue;
            }
            QCOMPARE(QApplication::focusWidget(), dialog->cmd[0]);
        }
        // Before 印刷 the mode is still 0; it is only recorded as the dialog finishes.
        QCOMPARE(dialog->print_mode(), 0);
        // The raw pointer is captured so print_mode is read during finished, before the deferred
        // delete runs.
        connect(dialog, &QDialog::finished, this, [&, d = dialog.data()] { chosen = d->print_mode(); });
        dialog->cmd[1]->click();
        QCOMPARE(chosen, mode);
        QVERIFY(!dialog->isVisible());
        // Running pending deferred deletes lets the QPointer show that the dialog removed itself
        // with deleteLater once closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);       // it closes and goes
        QCOMPARE(resumed_, 0);  // the clock waits for the printing window
    }

    // However the row is chosen, with the mouse or by a screen reader's action (which selects
    // without a click), the boxes follow it.
    void option_buttons_switch_the_boxes_data() {
        QTest::addColumn<bool>("accessibly");
        QTest::newRow("mouse") << false;
        QTest::newRow("screen reader") << true;
    }
    void option_buttons_switch_the_boxes() {
        QFETCH(bool, accessibly);
        PrintOptionsDialog* dialog = open_dialog();
        // Rows go 1, 0, 1 so each answer box is seen both disabled and enabled again.
        for (int i : {1, 0, 1}) {
            dialog->cmb->setFocus();
            if (accessibly) {
                testing_support::act_accessibly(dialog->Option1[i]);
            } else {
                QTest::mouseClick(dialog->Option1[i], Qt::LeftButton);
            }
            QVERIFY(dialog->Option1[i]->isChecked());
            QCOMPARE(dialog->Check1[0]->isEnabled(), i == 0);
            QCOMPARE(dialog->Check1[1]->isEnabled(), i == 1);
            QCOMPARE(QApplication::focusWidget(), dialog->cmd[0]);
        }
        // A box ticked by the screen reader counts when printing.
        testing_support::act_accessibly(dialog->Check1[1]);
        QVERIFY(dialog->Check1[1]->isChecked());
        int chosen = 0;
        connect(dialog, &QDialog::finished, this, [&, dialog] { chosen = dialog->print_mode(); });
        dialog->cmd[1]->click();
        QCOMPARE(chosen, 4);
    }

    // The printer printed on is kept for the rest of the run and shown next time.
    void current_printer_is_remembered() {
        // Before any printing the current printer is the default, "office".
        QCOMPARE(run_->application.printers().current_printer(), QString("office"));
        through_menu([](PrintOptionsDialog* d) {
            d->cmb->setCurrentText("Home");  // names differ by case only
            d->cmd[1]->click();
        });
        // Only "Home" was opened, so the choice is matched with case, not to "home".
        QCOMPARE(printers_->opened, QStringList{"Home"});
        QCOMPARE(run_->application.printers().current_printer(), QString("Home"));
        PrintOptionsDialog* dialog = open_dialog();
        QCOMPARE(dialog->cmb->currentText(), QString("Home"));
    }

    // A name that is no longer a printer's leaves the current printer, and the job goes there.
    void a_vanished_printer_leaves_the_current_one() {
        // The list loses "home" after it is picked but before 印刷, so the chosen name is gone when
        // the job starts.
        through_menu([this](PrintOptionsDialog* d) {
            d->cmb->setCurrentText("home");
            printers_->names = {"office", "Home"};
            d->cmd[1]->click();
        });
        QCOMPARE(run_->application.printers().current_printer(), QString("office"));
        QCOMPARE(printers_->opened, QStringList{"office"});
    }

    // Every way out but 印刷 lets the clock go on at once; 印刷 lets it go on only when the
    // printing window closes.
    void the_clock_data() {
        QTest::addColumn<QString>("way_out");
        QTest::addColumn<bool>("printed");
        QTest::newRow("キャンセル") << "cancel" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("印刷") << "print" << true;
    }
    void the_clock() {
        QFETCH(QString, way_out);
        QFETCH(bool, printed);
        // Both flags start true, so a callback that never runs fails the test rather than passing
        // it.
        bool ran_in_dialog = true;
        bool ran_between = true;
        connect(&run_->application, &app::Application::printing_shown, this,
                [&](print::PrintingWindow*) { ran_between = run_->main()->timer[0].isActive(); });
        through_menu([&](PrintOptionsDialog* d) {
            ran_in_dialog = run_->main()->timer[0].isActive();
            if (way_out == "cancel") {
                d->cmd[0]->click();
            } else if (way_out == "close") {
                d->close();
            } else if (way_out == "escape") {
                QTest::keyClick(d, Qt::Key_Escape);
            } else {
                d->cmd[1]->click();
            }
        });
        QVERIFY(!ran_in_dialog);
        if (printed) {
            // Checked only when printing, since printing_shown fires only then; the clock must
            // still be stopped while the printing window is up.
            QVERIFY(!ran_between);
        }
        QCOMPARE(printers_->opened.size(), printed ? 1 : 0);
        QVERIFY(run_->main()->timer[0].isActive());
        // Whichever way out was taken, no print options dialog may be left visible among the
        // top-level windows.
        QVERIFY(QApplication::topLevelWidgets().size() > 0);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<PrintOptionsDialog*>(w) || !w->isVisible());
        }
    }

    void hover() {
        // The theme holds the on colour as a decimal string of the number that colour_from_value
        // turns into the expected QColor.
        run_->theme.button_on_colour = QString::number(0x4050A0);
        const QColor on = ui::colour_from_value(0x4050A0);
        const QColor face = QApplication::palette().color(QPalette::Button);
        PrintOptionsDialog* dialog = open_dialog();
        struct Step {
            QWidget* over;
            // The theme's hovered_button index; 99 means no button is hovered.
            int hovered;
            QColor cmd0;
            QColor cmd1;
        };
        const Step steps[] = {
            {dialog->cmd[0], 0, on, face},
            {dialog->cmd[1], 1, face, on},  // straight from one button onto the other
            {dialog->Frame1, 1, face, on},  // the frame and its controls leave it as it is
            {dialog->cmb, 1, face, on},
            {dialog, 99, face, face},  // the bare dialog clears it
            {dialog->cmd[1], 1, face, on},
        };
        for (const Step& s : steps) {
            // The bare dialog is entered near its lower-left corner, below Frame1 and left of both
            // buttons, going by their twip geometry.
            testing_support::move_over(s.over,
                                       s.over == dialog ? QPoint(5, dialog->height() - 5) : QPoint(3, 3));
            // hovered_button and both button colours must agree after every move.
            QCOMPARE(run_->theme.hovered_button, s.hovered);
            QCOMPARE(dialog->cmd[0]->back_colour(), s.cmd0);
            QCOMPARE(dialog->cmd[1]->back_colour(), s.cmd1);
        }
    }
};

// QTEST_MAIN supplies the QApplication the widgets, focus and grabs need.
QTEST_MAIN(TestPrintOptions)
#include "test_print_options.moc"
