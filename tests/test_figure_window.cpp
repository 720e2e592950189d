// The figure window: its caption, when it opens and closes along a pass, the picture formats,
// figures that cannot be shown, its place on the screen and the keyboard it leaves alone.
#include <QDataStream>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include "gui/app/application.h"
#include "core/app/open_database.h"
#include "core/data/schema.h"
#include "core/practice/figure_placement.h"
#include "gui/question/figure_window.h"
#include "gui/practice/practice_window.h"
#include "support/gui_helpers.h"
#include "support/message_recorder.h"
#include "support/open_program.h"
#include "support/program_folder.h"

using practice::FigureWindow;
using practice::PracticeWindow;
using testing_support::picture_bytes;
using testing_support::ProgramFolder;

namespace {

// A bitmap whose header claims 30000 x 30000 pixels and which carries none of them.
QByteArray enormous_bitmap() {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // BMP stores its fields little-endian, while QDataStream writes big-endian unless told
    // otherwise, so without this line the sizes below would be read back as different numbers.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // The 14-byte file header: the file size and the pixel-data offset are both 54, which is 14
    // plus the 40-byte info header, so the file is meant to end where the pixels would begin.
    out << quint32(54) << quint16(0) << quint16(0) << quint32(54);
    // The info header: width and height 30000, one plane, 24 bits per pixel, no compression. The
    // stream stops here, so none of the 30000 x 30000 x 3 = 2.7 billion bytes of pixels the header
    // claims are present.
    out << quint32(40) << qint32(30000) << qint32(30000) << quint16(1) << quint16(24) << quint32(0)
        << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

// The colours the generated pictures are filled with; close_to checks them at each picture's
// middle pixel.
const QColor jpeg_colour(40, 120, 200);
const QColor bitmap_colour(200, 30, 60);

// What each question of the test subject carries, in number order.
struct FigureCase {
    int number;
    // Empty means the question has no figure at all.
    QByteArray figure;
    bool window;    // the figure window is open while the question is shown
    bool shown;     // the picture itself is in it (not the note)
    QSize picture;  // the size it is shown at, when at its natural size
    QColor colour;  // its colour, when it is checked
};

// Cases 4 and 5 carry bytes that do not decode (plain text, and a bitmap header with no pixels),
// so the window opens with the note instead of a picture. Case 9 is larger than the screen the
// tests expect, so it is scaled, and its size and colour are left invalid so they are not checked.
std::vector<FigureCase> figure_cases() {
    return {
        {1, picture_bytes("JPG", {120, 80}, jpeg_colour), true, true, {120, 80}, jpeg_colour},
        {2, {}, false, false, {}, {}},
        {3, picture_bytes("BMP", {90, 60}, bitmap_colour), true, true, {90, 60}, bitmap_colour},
        {4, "this is no picture at all", true, false, {}, {}},
        {5, enormous_bitmap(), true, false, {}, {}},
        {6, picture_bytes("PNG", {64, 48}, Qt::darkGreen), true, true, {64, 48}, Qt::darkGreen},
        {7, picture_bytes("JPG", {50, 50}, jpeg_colour), true, true, {50, 50}, jpeg_colour},
        {8, {}, false, false, {}, {}},
        {9, picture_bytes("JPG", {2000, 1500}, jpeg_colour), true, true, {}, {}},
        {10, {}, false, false, {}, {}},
    };
}

std::vector<data::BankSubject> bank_with_figures() {
    // Each case is appended to bank[0], the subject open_practice chooses, so the pass shows the
    // questions in the order of figure_cases.
    auto bank = testing_support::sample_bank(0);
    for (const FigureCase& c : figure_cases()) {
        data::BankQuestion q = testing_support::sample_question(c.number);
        q.figure = c.figure;
        bank[0].questions.push_back(q);
    }
    return bank;
}

int visible_figure_windows() {
    int count = 0;
    // Hidden figure windows are not counted, so a window that was closed but not yet deleted does
    // not count against the expected 0 or 1.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<FigureWindow*>(w) && w->isVisible()) {
            ++count;
        }
    }
    return count;
}

// Notes when a window becomes the active one.
struct ActivationSpy : QObject {
    explicit ActivationSpy(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            activated = true;
        }
        // Returning false lets the activation reach the window as usual; the spy only records that
        // it happened.
        return false;
    }
    bool activated = false;
};

// The window system hands the focus to `w` although it asked not to get it, as some window
// managers do on a click.
void give_focus_as_a_window_manager_would(QWidget* w) {
    QWindow* window = w->windowHandle();
    // The flag is cleared just long enough to ask for activation and is then set back, so the
    // window's flags stay as the program set them for the rest of the test.
    window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    window->requestActivate();
    window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

bool close_to(const QColor& a, const QColor& b) {
    // Allows up to 8 per channel for JPEG compression and scaling; for example, (44, 117, 205)
    // still matches jpeg_colour (40, 120, 200).
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

}  // namespace

class TestFigureWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<testing_support::OpenProgram> program_;

    PracticeWindow* open_practice() {
        testing_support::choose_subject(program_->application, 0);
        PracticeWindow* main = program_->application.practice_window();
        if (main) {
            // Activating the practice window first means the keyboard tests start from the state
            // the program is meant to keep. The result can be null, which each test checks.
            main->activateWindow();
        }
        return main;
    }

    // Answers the question on screen correctly, which moves the pass on to the next one.
    void answer_correctly(PracticeWindow* main) {
        // The correct field holds the number of the right choice, which is also the index of its
        // button in cmd.
        const int correct = program_->session.question_rs->value(data::field::correct).toInt();
        QTest::mouseClick(main->cmd[correct], Qt::LeftButton);
    }

    int shown_number() const { return program_->session.question_rs->value(data::field::number).toInt(); }

private slots:
    void init() {
        // A fresh program for every test, so a figure window or a pass position never carries over
        // from the previous test.
        program_ = std::make_unique<testing_support::OpenProgram>(bank_with_figures());
    }
    void cleanup() {
        program_.reset();
    }

    void a_pass_opens_and_closes_the_window_question_by_question() {
        PracticeWindow* main = open_practice();
        QVERIFY(main);
        // Hidden files are listed too, so the check below would catch a hidden working file as
        // well.
        const QStringList files_before = QDir(program_->folder.path()).entryList(QDir::Files | QDir::Hidden);
        for (const FigureCase& c : figure_cases()) {
            const QString at = QString("question %1").arg(c.number);
            QCOMPARE(shown_number(), c.number);
            FigureWindow* figure = program_->application.figure_window();
            // The application keeps a figure window only while the shown question has a figure;
            // for questions 2, 8 and 10 there is none.
            QVERIFY2(bool(figure) == c.window, qPrintable(at));
            QCOMPARE(visible_figure_windows(), c.window ? 1 : 0);
            if (figure) {
                QVERIFY2(figure->isVisible(), qPrintable(at));
                QCOMPARE(figure->windowTitle(), " 問題 " + QString::number(c.number));
                QCOMPARE(figure->figure_shown(), c.shown);
                const QPixmap picture = figure->figureshow->pixmap();
                if (c.shown) {
                    QVERIFY2(!picture.isNull(), qPrintable(at));
                    QCOMPARE(figure->figureshow->pos(), QPoint(0, 0));
                    // The label is compared in device-independent pixels, so the check holds on
                    // high-DPI screens, where the pixmap carries more device pixels.
                    QCOMPARE(figure->figureshow->size(), picture.deviceIndependentSize().toSize());
                    // The window is exactly as large as the label, with the picture at its
                    // top-left corner and no margin around it.
                    QCOMPARE(figure->size(), figure->figureshow->size());
                    QCOMPARE(figure->figure_bytes(), c.figure);
                } else {
                    QVERIFY2(picture.isNull(), qPrintable(at));
                    QCOMPARE(figure->figureshow->text(), FigureWindow::unreadable_note);
                }
                if (c.picture.isValid()) {
                    QCOMPARE(picture.size(), c.picture);
                }
                if (c.colour.isValid()) {
                    const QColor middle =
                        picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
                    QVERIFY2(close_to(middle, c.colour), qPrintable(at + " " + middle.name()));
                }
            }
            // The figure is read from memory: no working file appears in the program folder.
            QCOMPARE(QDir(program_->folder.path()).entryList(QDir::Files | QDir::Hidden), files_before);
            // The last question is left unanswered, so the loop never moves the pass past the end
            // of the cases.
            if (c.number != figure_cases().back().number) {
                answer_correctly(main);
            }
        }
        QVERIFY(program_->messages.shown().isEmpty());  // a bad figure costs no message box
    }

    void an_open_window_is_not_loaded_again() {
        open_practice();
        FigureWindow* first = program_->application.figure_window();
        QVERIFY(first);
        // Asking again while the window is open must reuse it: the same object, and still only one
        // top-level window.
        program_->application.show_figure_window();
        QCOMPARE(program_->application.figure_window(), first);
        QCOMPARE(QApplication::topLevelWidgets().count(first), 1);
    }

    void the_close_box_lets_the_window_go() {
        PracticeWindow* main = open_practice();
        QPointer<FigureWindow> figure = program_->application.figure_window();
        QVERIFY(figure);
        figure->close();
        QVERIFY(!program_->application.figure_window());
        // Closing schedules the window for deletion; running the deferred deletes here shows it is
        // really destroyed, because the QPointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!figure);
        answer_correctly(main);  // question 2 has no figure
        QVERIFY(!program_->application.figure_window());
        answer_correctly(main);  // question 3 has one: a fresh window
        QVERIFY(program_->application.figure_window());
        QCOMPARE(program_->application.figure_window()->windowTitle(), QString(" 問題 3"));
    }

    void the_window_sits_in_the_bottom_right_corner() {
        PracticeWindow* main = open_practice();
        FigureWindow* figure = program_->application.figure_window();
        QVERIFY(figure);
        const QRect available = main->screen()->availableGeometry();
        const int gap = practice::figure_corner_gap;
        // QTRY_COMPARE waits because the window system may place the window after it is shown. The
        // frame, not the client area, ends figure_corner_gap pixels in from the available area's
        // bottom-right corner.
        QTRY_COMPARE(figure->frameGeometry().bottomRight(), available.bottomRight() - QPoint(gap, gap));
    }

    void an_oversized_figure_keeps_its_title_bar_on_the_screen() {
        PracticeWindow* main = open_practice();
        while (shown_number() != 9) {
            answer_correctly(main);
        }
        FigureWindow* figure = program_->application.figure_window();
        QVERIFY(figure && figure->figure_shown());
        const QRect available = main->screen()->availableGeometry();
        // On a screen at least 2000x1500 the figure would fit unscaled and the test would prove
        // nothing.
        QVERIFY2(available.width() < 2000 || available.height() < 1500,
                 "the screen must be smaller than the figure");
        // frameGeometry includes the title bar, so this checks that the whole window can still be
        // grabbed and moved.
        QTRY_VERIFY(available.contains(figure->frameGeometry()));
        const QSize shown = figure->figureshow->pixmap().size();
        QVERIFY(shown.width() < 2000 && shown.height() < 1500);
        QVERIFY2(qAbs(double(shown.width()) / shown.height() - 4.0 / 3.0) < 0.01, "proportions are kept");
    }

    void the_keyboard_stays_with_the_practice_window() {
        PracticeWindow* main = open_practice();
        FigureWindow* figure = program_->application.figure_window();
        QVERIFY(figure);
        QTRY_COMPARE(QApplication::activeWindow(), main);
        QTRY_VERIFY(main->cmd[0]->hasFocus());
        // A window manager that gives the figure the focus on a click all the same: the focus
        // comes back to the quit button, and the figure stays up.
        main->cmd[1]->setFocus();
        ActivationSpy spy(figure);
        give_focus_as_a_window_manager_would(figure);
        QTRY_VERIFY(spy.activated);
        // Waits for the figure's timer to stop, after which the practice window is expected to be
        // active again.
        QTRY_VERIFY(!figure->Timer.isActive());
        QTRY_COMPARE(QApplication::activeWindow(), main);
        QTRY_VERIFY(main->cmd[0]->hasFocus());
        QVERIFY(figure->isVisible());
        // The keys still answer the question.
        const int correct = program_->session.question_rs->value(data::field::correct).toInt();
        // The digit key of the correct choice, for example '2' when choice 2 is right. Question 1
        // was shown, so a correct answer moves the pass to question 2.
        QTest::keyClick(main, char('0' + correct));
        QCOMPARE(shown_number(), 2);
    }

    void the_window_floats_without_taking_the_keyboard() {
        open_practice();
        FigureWindow* figure = program_->application.figure_window();
        QVERIFY(figure);
        QVERIFY(figure->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(figure->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(figure->testAttribute(Qt::WA_ShowWithoutActivating));
        // A 3 ms interval: the hand-back of activation runs almost at once after the figure is
        // activated.
        QCOMPARE(figure->Timer.interval(), 3);
    }

    void a_hidden_practice_window_is_left_alone() {
        PracticeWindow* main = open_practice();
        FigureWindow* figure = program_->application.figure_window();
        QVERIFY(figure);
        // With the practice window hidden, the figure's timer still stops, but it must neither
        // show the practice window again nor close the figure.
        main->hide();  // as while the question editor is open
        ActivationSpy spy(figure);
        give_focus_as_a_window_manager_would(figure);
        QTRY_VERIFY(spy.activated);
        QTRY_VERIFY(!figure->Timer.isActive());
        QVERIFY(!main->isVisible());
        QVERIFY(figure->isVisible());
    }

    void a_stale_working_file_is_not_touched() {
        // The editor owns "figure.jpg" while it stores a figure; the viewer never uses it.
        QFile stale(program_->folder.file("figure.jpg"));
        // A leftover file with known contents; after a figure is shown it must read back
        // unchanged.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left over");
        stale.close();
        open_practice();
        QVERIFY(program_->application.figure_window() && program_->application.figure_window()->figure_shown());
        QVERIFY(stale.open(QIODevice::ReadOnly));
        QCOMPARE(stale.readAll(), QByteArray("left over"));
    }

    void decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        // Each format gets a different size, so a picture decoded through the wrong path, or at
        // the wrong size, is noticed.
        QTest::newRow("jpeg") << picture_bytes("JPG", {30, 20}, Qt::red) << QSize(30, 20);
        QTest::newRow("bitmap") << picture_bytes("BMP", {31, 21}, Qt::red) << QSize(31, 21);
        QTest::newRow("png") << picture_bytes("PNG", {32, 22}, Qt::red) << QSize(32, 22);
        QTest::newRow("text") << QByteArray("not a picture") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
        // Only the first 20 bytes, so the data starts like a JPEG but breaks off before any
        // pixels.
        QTest::newRow("jpeg cut short") << picture_bytes("JPG", {30, 20}, Qt::red).left(20) << QSize();
        // Only a header that claims a huge picture; decoding must give a null image rather than
        // try to build 30000 x 30000 pixels.
        QTest::newRow("header of an enormous bitmap") << enormous_bitmap() << QSize();
    }

    void decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QImage image = practice::decode_figure(bytes);
        // An invalid expected size stands for "must not decode", so the image must be null exactly
        // in those rows.
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid()) {
            QCOMPARE(image.size(), size);
        }
    }
};

QTEST_MAIN(TestFigureWindow)
#include "test_figure_window.moc"
