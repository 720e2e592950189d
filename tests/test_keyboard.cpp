// Keyboard and screen-reader use of the shared controls and of the windows built on them: Enter
// on a focused button, the focus ring, questions that start on いいえ, drop-down lists named by
// their purpose, plain-widget windows announced as windows, summaries heard with their values.
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/data/schema.h"
#include "gui/display/settings_dialog.h"
#include "gui/exchange/exchange_dialog.h"
#include "gui/question/figure_window.h"
#include "gui/widgets/button_theme.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/message_box.h"
#include "support/open_program.h"

namespace {

QString spoken(QObject* o, QAccessible::Text t = QAccessible::Name) {
    return QAccessible::queryAccessibleInterface(o)->text(t);
}

// Runs `act` on the next modal window once it is up.
void on_next_modal(const std::function<void(QWidget*)>& act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

}  // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    // Enter presses the button that has the keyboard, as Space does; from a control that is no
    // button, Enter still reaches the form's default button.
    void enter_presses_the_focused_button_and_keeps_the_default() {
        QDialog form;
        auto* text = new QLineEdit(&form);
        auto* ok = new ui::ColourButton("開  始", &form);
        auto* other = new ui::ColourButton("閉じる", &form);
        ok->setDefault(true);
        QStringList pressed;
        connect(ok, &QPushButton::clicked, &form, [&] { pressed << "default"; });
        connect(other, &QPushButton::clicked, &form, [&] { pressed << "other"; });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Return);
        QTest::keyClick(other, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(other, Qt::Key_Space);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(pressed, (QStringList{"other", "other", "other", "default"}));
    }

    // The button with the keyboard wears its ring from the start (no Tab pressed yet), at 3:1
    // or more against the button's own colour.
    void focus_ring_shows_at_once_and_stands_out() {
        QFETCH(QColor, back);
        QWidget window;
        auto* button = new ui::ColourButton("閉じる", &window);
        button->setGeometry(10, 10, 120, 40);
        button->set_back_colour(back);
        auto* elsewhere = new ui::ColourButton("他", &window);
        elsewhere->setGeometry(10, 60, 120, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus();
        const QImage without = button->grab().toImage();
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage with = button->grab().toImage();
        // The ring runs 3 pixels inside the edge; its middle on the top side, away from the text.
        const qreal scale = with.devicePixelRatio();
        const QPoint at(int(8 * scale), int(3 * scale));
        QCOMPARE(QColor(without.pixel(at)), back);
        const QColor ring(with.pixel(at));
        QVERIFY2(ui::contrast_ratio(ring, back) >= 3.0,
                 qPrintable(QString("ring %1 on %2: %3:1").arg(ring.name(), back.name()).arg(ui::contrast_ratio(ring, back))));
    }
    void focus_ring_shows_at_once_and_stands_out_data() {
        QTest::addColumn<QColor>("back");
        QTest::newRow("window grey") << QColor(0xF0, 0xF0, 0xF0);
        QTest::newRow("light blue") << QColor(0x80, 0xC0, 0xFF);
        QTest::newRow("mid grey") << QColor(0x80, 0x80, 0x80);
        QTest::newRow("navy") << QColor(0x00, 0x00, 0x80);
        QTest::newRow("black") << QColor(Qt::black);
    }

    // Every other control's focus ring (check boxes, list rows, message box buttons) is drawn by
    // the style the application puts in place: solid, at once, and standing out.
    void style_draws_a_ring_without_waiting_for_tab() {
        QFETCH(QColor, back);
        testing_support::OpenProgram program(testing_support::sample_bank(1));
        QImage image(60, 24, QImage::Format_RGB32);
        image.fill(back);
        {
            QPainter painter(&image);
            QStyleOptionFocusRect option;
            option.rect = image.rect();
            option.state = QStyle::State_HasFocus | QStyle::State_Enabled;  // no Tab pressed yet
            option.palette.setColor(QPalette::Window, back);
            option.backgroundColor = back;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        }
        for (const QPoint at : {QPoint(30, 1), QPoint(1, 12), QPoint(58, 12), QPoint(30, 22)}) {
            const QColor ring = image.pixelColor(at);
            QVERIFY2(ui::contrast_ratio(ring, back) >= 3.0,
                     qPrintable(QString("%1,%2: %3 on %4").arg(at.x()).arg(at.y()).arg(ring.name(), back.name())));
        }
        QCOMPARE(image.pixelColor(30, 12), back);  // a ring, not a fill
    }
    void style_draws_a_ring_without_waiting_for_tab_data() { focus_ring_shows_at_once_and_stands_out_data(); }

    void contrast_ratio_follows_the_guidelines() {
        QCOMPARE(qRound(ui::contrast_ratio(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(ui::contrast_ratio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
        QCOMPARE(qRound(ui::contrast_ratio(QColor(0x76, 0x76, 0x76), Qt::white) * 100), 454);
    }

    // A question that cannot be undone starts on いいえ: Enter alone answers no.
    void question_can_start_on_no() {
        ui::Message question{"消去しますか？", ui::title_confirm, ui::MessageIcon::question, ui::MessageButtons::yes_no};
        question.no_is_default = true;
        QString focused;
        bool is_default = false;
        on_next_modal([&](QWidget* box) {
            auto* button = qobject_cast<QPushButton*>(box->focusWidget());
            focused = button ? button->text() : QString();
            is_default = button && button->isDefault();
            if (button) {
                QTest::keyClick(button, Qt::Key_Return);
            } else {
                static_cast<QDialog*>(box)->reject();
            }
        });
        const ui::MessageAnswer answer = ui::message_box(nullptr, question);
        QCOMPARE(focused, QString("いいえ(&N)"));
        QVERIFY(is_default);
        QCOMPARE(answer, ui::MessageAnswer::no);
    }

    void a_question_reports_its_check_box() {
        ui::Message question{"消去しますか？", ui::title_confirm, ui::MessageIcon::question, ui::MessageButtons::yes_no};
        question.check_caption = "模擬試験の成績も消去する";
        QString caption;
        on_next_modal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box && box->checkBox());
            caption = box->checkBox()->text();
            QVERIFY(!box->checkBox()->isChecked());
            box->checkBox()->click();
            box->button(QMessageBox::Yes)->click();
        });
        QCOMPARE(ui::message_box(nullptr, question), ui::MessageAnswer::yes);
        QCOMPARE(caption, question.check_caption);
        QVERIFY(question.checked);
    }

    // A drop-down list is heard by what it chooses, its entry as its value; its list stays its
    // child and a screen reader can still open it.
    void drop_down_list_is_named_by_its_purpose() {
        testing_support::OpenProgram program(testing_support::sample_bank(1));
        display::SettingsDialog dialog(program.context);
        dialog.show();
        QComboBox* size = dialog.cmb;
        size->setCurrentIndex(2);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(size);
        QCOMPARE(list->role(), QAccessible::ComboBox);
        QCOMPARE(list->text(QAccessible::Name), QString("フォントサイズ"));
        QCOMPARE(list->text(QAccessible::Value), QString("12"));
        QVERIFY(list->childCount() >= 1);
        QCOMPARE(list->child(0)->object(), size->view());
        QVERIFY(list->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }

    void figure_window_is_a_window() {
        practice::FigureWindow figure(nullptr, {});
        QCOMPARE(QAccessible::queryAccessibleInterface(&figure)->role(), QAccessible::Window);
        QCOMPARE(spoken(&figure), figure.windowTitle());
    }

    // The summary of what is read in or written out is heard with its caption, as it stands.
    void exchange_summary_is_heard_with_its_caption() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        ui::ButtonTheme theme;
        const QString first = "航空法規　追加 3問";
        const QString second = "航空法規　置き換え 5問、削除 2問";
        exchange::ExchangeDialog dialog(theme, exchange::ExchangeDialog::Kind(kind), first);
        QCOMPARE(spoken(dialog.lbl[0]), caption + " " + first);
        dialog.set_summaries(first, second);
        dialog.Option1[1]->setChecked(true);
        QCOMPARE(spoken(dialog.lbl[0]), caption + " " + second);
    }
    void exchange_summary_is_heard_with_its_caption_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("読み込み") << int(exchange::ExchangeDialog::Kind::read_in) << QString("読み込む問題");
        QTest::newRow("書き出し") << int(exchange::ExchangeDialog::Kind::write_out) << QString("書き出す問題");
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
