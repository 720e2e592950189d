// Where the figure window goes and which picture sizes are refused: rules without a window.
#include <QtTest>

#include "core/practice/figure_placement.h"

using practice::figure_corner_gap;
using practice::place_figure;

class TestFigurePlacement : public QObject {
    Q_OBJECT

private slots:
    void placement_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");

        const QMargins none;
        const QMargins framed(4, 24, 4, 4);
        // The inside ends `gap` + the frame's right and bottom away from the edges.
        QTest::newRow("bare window in the corner") << QRect(0, 0, 1280, 800) << QSize(480, 360) << none
                                                   << QRect(1280 - 7 - 480, 800 - 7 - 360, 480, 360);
        QTest::newRow("the frame is kept on the screen")
            << QRect(0, 0, 1280, 800) << QSize(480, 360) << framed
            << QRect(1280 - 7 - 4 - 480, 800 - 7 - 4 - 360, 480, 360);
        QTest::newRow("a task bar shortens the available area")
            << QRect(0, 0, 1280, 760) << QSize(200, 100) << framed
            << QRect(1280 - 7 - 4 - 200, 760 - 7 - 4 - 100, 200, 100);
        QTest::newRow("a second screen to the right")
            << QRect(1280, 0, 1024, 768) << QSize(100, 100) << none
            << QRect(1280 + 1024 - 7 - 100, 768 - 7 - 100, 100, 100);
        // Room: 1280-7-8 = 1265 wide, 800-7-28 = 765 high; 3000x1500 scales by the width.
        QTest::newRow("too wide: scaled to the width") << QRect(0, 0, 1280, 800) << QSize(3000, 1500)
                                                       << framed << QRect(4, 800 - 7 - 4 - 632, 1265, 632);
        // 1000x2000 scales by the height: 765 high, 382 wide.
        QTest::newRow("too tall: scaled to the height") << QRect(0, 0, 1280, 800) << QSize(1000, 2000)
                                                        << framed << QRect(1280 - 7 - 4 - 382, 24, 382, 765);
    }

    void placement() {
        QFETCH(QRect, available);
        QFETCH(QSize, picture);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        const practice::FigurePlacement p = place_figure(available, picture, frame);
        QCOMPARE(p.client, client);
        QCOMPARE(p.picture, client.size());
        // The whole window, title bar included, stays on the screen.
        const QRect outer = p.client.marginsAdded(frame);
        QVERIFY2(
            available.contains(outer),
            qPrintable(
                QString("%1,%2 %3x%4").arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())));
    }

    void scaling_keeps_the_proportions() {
        const QSize picture(4000, 3000);
        const practice::FigurePlacement p =
            place_figure(QRect(0, 0, 800, 600), picture, QMargins(2, 2, 2, 2));
        QVERIFY(p.picture.width() < picture.width());
        const double wanted = 4.0 / 3.0;
        const double shown = double(p.picture.width()) / double(p.picture.height());
        QVERIFY2(qAbs(shown - wanted) < 0.01, qPrintable(QString::number(shown)));
    }

    // A screen of 1024x768 with a button near its bottom-right corner (as a paper's 提出 stands
    // when the paper is centred on a small screen) and a framed window.
    void clear_of_an_area_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("keep_clear");
        QTest::addColumn<QRect>("client");
        const QRect button(820, 600, 122, 33);
        // Over the button in the corner: the bottom-left corner keeps the picture's size.
        QTest::newRow("moves to the bottom-left corner")
            << QSize(300, 200) << button << QRect(7 + 4, 768 - 7 - 4 - 200, 300, 200);
        // A small picture in the corner that leaves the button alone stays there.
        QTest::newRow("clear already") << QSize(60, 100) << button << QRect(1024 - 7 - 4 - 60, 768 - 7 - 4 - 100, 60, 100);
        // Too wide for any corner beside a button across the middle bottom: the widest strip,
        // the one above the button, takes it scaled down.
        QTest::newRow("scaled into the strip above")
            << QSize(1000, 700) << QRect(0, 600, 1024, 33) << QRect(1024 - 7 - 4 - 807, 7 + 24, 807, 565);
        QTest::newRow("nothing to keep clear") << QSize(300, 200) << QRect()
                                               << QRect(1024 - 7 - 4 - 300, 768 - 7 - 4 - 200, 300, 200);
    }

    void clear_of_an_area() {
        QFETCH(QSize, picture);
        QFETCH(QRect, keep_clear);
        QFETCH(QRect, client);
        const QRect screen(0, 0, 1024, 768);
        const QMargins frame(4, 24, 4, 4);
        const practice::FigurePlacement p = place_figure(screen, picture, frame, keep_clear);
        const QRect outer = p.client.marginsAdded(frame);
        const auto text = [](const QRect& r) {
            return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(!outer.intersects(keep_clear), qPrintable(text(outer)));
        QVERIFY2(screen.contains(outer), qPrintable(text(outer)));
        QCOMPARE(p.client, client);
    }

    void the_gap_is_a_hundred_twips() { QCOMPARE(figure_corner_gap, (100 + 7) / 15); }

    void dimensions_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("chart") << QSize(480, 360) << true;
        QTest::newRow("one pixel") << QSize(1, 1) << true;
        QTest::newRow("largest side") << QSize(practice::max_figure_side, 100) << true;
        QTest::newRow("side too long") << QSize(practice::max_figure_side + 1, 100) << false;
        QTest::newRow("too many pixels") << QSize(8000, 8000) << false;
        QTest::newRow("empty") << QSize(0, 10) << false;
        QTest::newRow("unknown") << QSize() << false;
    }

    void dimensions() {
        QFETCH(QSize, size);
        QFETCH(bool, acceptable);
        QCOMPARE(practice::figure_dimensions_acceptable(size), acceptable);
    }
};

QTEST_GUILESS_MAIN(TestFigurePlacement)
#include "test_figure_placement.moc"
