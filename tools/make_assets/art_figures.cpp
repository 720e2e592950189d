// Figures for the sample question bank: plain line drawings on white, drawn to scale
// where the question depends on the geometry.

#include "artwork.h"
#include "figure_facts.h"
#include "paint_util.h"

#include <QPolygonF>
#include <QtMath>

#include <cmath>
#include <cstdio>

namespace art {

namespace {

constexpr int kW = 480;
constexpr int kH = 360;

// Screen vector for a compass bearing (north up, clockwise degrees).
QPointF bearingVector(double bearingDeg, double length)
{
    const double r = qDegreesToRadians(bearingDeg);
    return QPointF(std::sin(r) * length, -std::cos(r) * length);
}

QFont labelFont(qreal size = 15, bool bold = false)
{
    return uiFont(size, bold);
}

void northArrow(QPainter &p, QPointF base, qreal length)
{
    p.save();
    p.setPen(QPen(colour::ink, 1.6));
    arrow(p, base, base - QPointF(0, length), 1, 11, 5);
    p.setFont(labelFont(15, true));
    text(p, base - QPointF(0, length + 11), Qt::AlignCenter, QStringLiteral("N"));
    p.restore();
}

QPainterPath arcPath(QPointF centre, qreal radius, qreal startDeg, qreal sweepDeg)
{
    // Qt angles: 0 = east, counter-clockwise positive on screen.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, startDeg);
    path.arcTo(box, startDeg, sweepDeg);
    return path;
}

// Typeset negative numbers with a real minus sign rather than a hyphen.
QString withMinus(QString s)
{
    return s.replace(QLatin1Char('-'), QChar(0x2212));
}

QPointF polar(QPointF centre, qreal radius, qreal qtAngleDeg)
{
    const qreal a = qDegreesToRadians(qtAngleDeg);
    return centre + QPointF(std::cos(a) * radius, -std::sin(a) * radius);
}

} // namespace

QImage windTriangle()
{
    QImage img = canvas(kW, kH, Qt::white);
    QPainter p(&img);
    prepare(p);

    // Drawn to scale from the numbers in the labels.
    const double tas = 150;
    const double windFrom = 360;
    const double windSpeed = 30;
    const double course = 90;
    // Crosswind from the left of track, so the heading points left of the course.
    const double wca = qRadiansToDegrees(std::asin(windSpeed / tas));
    const double heading = course - wca;
    const double gs = tas * std::cos(qDegreesToRadians(wca));
    const double scale = 2.3; // px per knot

    const QPointF origin(40, 214);
    const QPointF airEnd = origin + bearingVector(heading, tas * scale);
    const QPointF groundEnd = airEnd + bearingVector(windFrom + 180, windSpeed * scale);
    // The triangle must close on the course line: heading/TAS + wind = track/GS.
    const QPointF expected = origin + bearingVector(course, gs * scale);
    if (std::hypot(groundEnd.x() - expected.x(), groundEnd.y() - expected.y()) > 0.01)
        std::fprintf(stderr, "make_assets: wind triangle does not close\n");

    northArrow(p, QPointF(44, 92), 52);

    // Course line continued past the triangle.
    p.setPen(QPen(colour::ink, 1.2, Qt::DashLine));
    p.drawLine(groundEnd, QPointF(kW - 16, origin.y()));
    // Heading line continued a little so "TH" has a line to sit on.
    const QPointF headingTip = airEnd + bearingVector(heading, 36);
    p.setPen(QPen(colour::navy, 1.2, Qt::DashLine));
    p.drawLine(airEnd, headingTip);

    // Wind correction angle.
    p.setPen(QPen(colour::ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arcPath(origin, 96, 0, wca));

    // Vectors: one head for heading/TAS, two for track/GS, three for wind.
    p.setPen(QPen(colour::ink, 2.2, Qt::SolidLine, Qt::RoundCap));
    midArrow(p, origin, groundEnd, 2, 12, 5.5);
    p.setPen(QPen(colour::navy, 2.2, Qt::SolidLine, Qt::RoundCap));
    midArrow(p, origin, airEnd, 1, 12, 5.5);
    p.setPen(QPen(colour::skyDeep, 2.2, Qt::SolidLine, Qt::RoundCap));
    midArrow(p, airEnd, groundEnd, 3, 10, 5);

    p.setBrush(colour::ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(origin, 3, 3);

    // Labels.
    p.setFont(labelFont(15));
    p.setPen(colour::navy);
    {
        // "TAS 150kt" sits along the heading vector, above it.
        const QPointF mid = origin + (airEnd - origin) * 0.3;
        p.save();
        p.translate(mid);
        p.rotate(-(90 - heading));
        text(p, QPointF(0, -14), Qt::AlignCenter, QStringLiteral("TAS 150kt"));
        p.restore();
    }
    p.setFont(labelFont(15, true));
    text(p, headingTip + QPointF(6, -2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TH"));

    p.setPen(colour::ink);
    p.setFont(labelFont(15, true));
    text(p, QPointF((origin.x() + groundEnd.x()) / 2, origin.y() + 16), Qt::AlignCenter, QStringLiteral("GS"));
    p.setFont(labelFont(15));
    text(p, QPointF(groundEnd.x() + 12, origin.y() + 16), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("TC 090°"));

    p.setPen(colour::skyDeep);
    text(p, QPointF(groundEnd.x() + 10, (airEnd.y() + groundEnd.y()) / 2 - 10), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("W/V"));
    text(p, QPointF(groundEnd.x() + 10, (airEnd.y() + groundEnd.y()) / 2 + 10), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("360°/30kt"));

    p.setPen(colour::ink);
    p.setFont(labelFont(12));
    text(p, polar(origin, 104, wca / 2) + QPointF(2, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("WCA"));

    // Key to the arrowheads.
    const qreal ky = 290;
    struct Key
    {
        int heads;
        QColor colour;
        QString label;
    };
    const Key keys[] = {
        {1, colour::navy, QStringLiteral("機首方位 (TH)・真対気速度 (TAS)")},
        {2, colour::ink, QString::fromUtf8(facts::course_word) + QStringLiteral(" (TC)・対地速度 (GS)")},
        {3, colour::skyDeep, QStringLiteral("風向・風速 (W/V)")},
    };
    for (int i = 0; i < 3; ++i) {
        const qreal y = ky + i * 22;
        p.setPen(QPen(keys[i].colour, 2.0, Qt::SolidLine, Qt::FlatCap));
        midArrow(p, QPointF(36, y), QPointF(88, y), keys[i].heads, 9, 4.5);
        p.setPen(colour::ink);
        p.setFont(labelFont(13));
        text(p, QPointF(96, y), Qt::AlignLeft | Qt::AlignVCenter, keys[i].label);
    }
    return img;
}

QImage holdingPattern()
{
    QImage img = canvas(kW, kH, Qt::white);
    QPainter p(&img);
    prepare(p);

    // Right turns, inbound course 270: the inbound leg comes in from the east along the
    // line through the fix, and the outbound leg lies north of it.
    const QPointF fix(204, 196);
    const qreal r = 38;
    const qreal leg = 170;
    const qreal inboundBearing = 270;

    // Entry sectors. One boundary is the inbound course extended beyond the fix (here
    // the line running west from the fix); the other is the line through the fix at 70°
    // to the inbound course, which here runs 020°/200°. The 180° on the far side of the
    // 70° line (the side with the pattern) is the direct sector 3; the inbound course
    // extended splits the other 180° into the parallel sector 1 (110°, holding side) and
    // the teardrop sector 2 (70°, non-holding side).
    const double line70 = inboundBearing + 110; // 020°
    const QPointF d70 = bearingVector(line70, 1);
    p.setPen(QPen(colour::ink, 1.3, Qt::DashLine));
    p.drawLine(fix - d70 * 400, fix + d70 * 400);
    p.drawLine(fix, QPointF(8, fix.y()));

    // 70° and 110° marks, measured from the inbound course extended (due west).
    p.setPen(QPen(colour::ink, 1.0));
    p.setBrush(Qt::NoBrush);
    const qreal a70 = 180 + 70;  // Qt angle of the 200° ray
    const qreal a110 = 180 - 110; // Qt angle of the 020° ray
    p.drawPath(arcPath(fix, 66, 180, 70));
    p.drawPath(arcPath(fix, 104, a110, 110));
    p.setFont(labelFont(13));
    p.setPen(colour::ink);
    haloText(p, polar(fix, 82, (180 + a70) / 2), Qt::AlignCenter, QStringLiteral("70°"));
    haloText(p, polar(fix, 120, 146), Qt::AlignCenter, QStringLiteral("110°"));

    // Racetrack.
    QPainterPath track;
    track.moveTo(fix);
    track.arcTo(QRectF(fix.x() - r, fix.y() - 2 * r, 2 * r, 2 * r), 270, -180);
    track.lineTo(fix.x() + leg, fix.y() - 2 * r);
    track.arcTo(QRectF(fix.x() + leg - r, fix.y() - 2 * r, 2 * r, 2 * r), 90, -180);
    track.closeSubpath();
    p.setPen(QPen(colour::navy, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(track);
    p.setPen(QPen(colour::navy, 1));
    arrowHead(p, QPointF(fix.x() + leg * 0.45, fix.y()), QPointF(-1, 0), 13, 6);
    arrowHead(p, QPointF(fix.x() + leg * 0.6, fix.y() - 2 * r), QPointF(1, 0), 13, 6);
    arrowHead(p, polar(QPointF(fix.x(), fix.y() - r), r, 180), QPointF(0, -1), 12, 5.5);
    arrowHead(p, polar(QPointF(fix.x() + leg, fix.y() - r), r, 0), QPointF(0, 1), 12, 5.5);

    // VOR symbol: hexagon with a centre dot.
    QPolygonF hex;
    for (int i = 0; i < 6; ++i)
        hex << fix + QPointF(std::cos(qDegreesToRadians(60.0 * i)) * 8, std::sin(qDegreesToRadians(60.0 * i)) * 8);
    p.setPen(QPen(colour::navy, 1.8));
    p.setBrush(Qt::white);
    p.drawPolygon(hex);
    p.setBrush(colour::navy);
    p.drawEllipse(fix, 2.2, 2.2);

    p.setFont(labelFont(15, true));
    p.setPen(colour::navy);
    haloText(p, fix + QPointF(-12, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("VOR"));
    p.setFont(labelFont(14));
    haloText(p, QPointF(fix.x() + leg * 0.6, fix.y() + 17), Qt::AlignCenter, QStringLiteral("インバウンド 270°"));

    // Sector names on each sector's bisector.
    p.setFont(labelFont(16, true));
    p.setPen(colour::ink);
    haloText(p, fix + bearingVector(325, 132), Qt::AlignCenter, QStringLiteral("1 パラレル"));
    haloText(p, fix + bearingVector(236, 146), Qt::AlignCenter, QStringLiteral("2 ティアドロップ"));
    haloText(p, fix + bearingVector(128, 150), Qt::AlignCenter, QStringLiteral("3 ダイレクト"));

    northArrow(p, QPointF(446, 84), 46);
    return img;
}

QImage warmFront()
{
    QImage img = canvas(kW, kH, Qt::white);
    QPainter p(&img);
    prepare(p);

    const qreal ground = 290;
    const QPointF surfaceFront(100, ground);
    const qreal slope = 0.6; // exaggerated, as usual in these sections
    auto frontY = [&](qreal x) { return ground - slope * (x - surfaceFront.x()); };

    // Air masses: pale warm tint everywhere, the cold wedge ahead of the front in pale blue.
    p.fillRect(QRectF(0, 0, kW, ground), QColor(0xfd, 0xf3, 0xea));
    const QPolygonF coldWedge{surfaceFront, QPointF(kW, frontY(kW)), QPointF(kW, ground)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xde, 0xed, 0xfa));
    p.drawPolygon(coldWedge);

    // Clouds, far ahead and high (right) to near the surface front (left).
    // A cloud mass: flat base along `base`, lumpy top along `top`, rounded ends.
    auto cloudMass = [](qreal x0, qreal x1, auto base, auto top, qreal puff) {
        QPolygonF poly;
        for (qreal x = x0; x <= x1 + 0.01; x += 2)
            poly << QPointF(x, top(x) + puff * 0.9);
        for (qreal x = x1; x >= x0 - 0.01; x -= 2)
            poly << QPointF(x, base(x));
        QPainterPath body;
        body.addPolygon(poly);
        body.closeSubpath();
        auto addPuff = [&](QPointF c, qreal radius) {
            QPainterPath e;
            e.addEllipse(c, radius, radius);
            body = body.united(e);
        };
        const int n = std::max(1, int((x1 - x0) / (puff * 1.35)));
        for (int i = 0; i <= n; ++i) {
            const qreal x = x0 + (x1 - x0) * i / n;
            addPuff(QPointF(x, top(x) + puff), puff * (i % 2 ? 0.9 : 1.05));
        }
        // Bulge the two ends so the mass does not end in a straight wall.
        for (const qreal x : {x0, x1}) {
            const qreal yTop = top(x) + puff;
            const qreal yBase = base(x) - puff * 0.7;
            const int m = std::max(1, int((yBase - yTop) / (puff * 1.5)));
            for (int i = 0; i <= m; ++i)
                addPuff(QPointF(x, yTop + (yBase - yTop) * i / m), puff * 0.75);
        }
        return body;
    };

    // Nimbostratus: thick, its base hanging down to the frontal surface.
    const QPainterPath ns = cloudMass(
        110, 244, [&](qreal x) { return frontY(x) - 2; },
        [&](qreal x) { return frontY(x) - 78 - (x - 110) * 0.1; }, 12);
    // Altostratus: a grey sheet higher up, ahead of the Ns.
    const QPainterPath as = cloudMass(
        272, 350, [&](qreal x) { return frontY(x) - 14; }, [](qreal x) { return 102 - (x - 272) * 0.14; }, 8);
    // Cirrostratus: a thin high veil with tapered ends.
    QPainterPath cs;
    cs.moveTo(330, 80);
    cs.cubicTo(350, 70, 400, 64, 432, 66);
    cs.cubicTo(420, 74, 380, 80, 330, 80);

    p.setPen(QPen(QColor(0x4a, 0x55, 0x66), 1.2));
    p.setBrush(QColor(0x86, 0x91, 0xa1));
    p.drawPath(ns);
    p.setBrush(QColor(0xb4, 0xbe, 0xca));
    p.drawPath(as);
    p.setPen(QPen(QColor(0x6a, 0x77, 0x8a), 1.0));
    p.setBrush(QColor(0xe4, 0xe9, 0xef));
    p.drawPath(cs);
    p.drawLine(QPointF(352, 74), QPointF(404, 69));
    // Cirrus: hooked wisps.
    p.setPen(QPen(QColor(0x6a, 0x77, 0x8a), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF &o : {QPointF(410, 36), QPointF(438, 26), QPointF(444, 48)}) {
        QPainterPath wisp;
        wisp.moveTo(o);
        wisp.cubicTo(o + QPointF(10, -1), o + QPointF(20, -3), o + QPointF(26, -10));
        p.drawPath(wisp);
        QPainterPath hook;
        hook.moveTo(o + QPointF(6, 0));
        hook.quadTo(o + QPointF(2, 4), o + QPointF(-4, 3));
        p.drawPath(hook);
    }

    // Rain falling from the Ns through the cold air ahead of the surface front.
    p.setPen(QPen(QColor(0x2f, 0x6f, 0xc4), 1.3, Qt::SolidLine, Qt::RoundCap));
    for (qreal x = 118; x <= 238; x += 9) {
        const qreal y0 = frontY(x) + 4;
        if (ground - 3 - y0 < 8)
            continue;
        p.drawLine(QPointF(x, y0), QPointF(x - 0.25 * (ground - 3 - y0), ground - 3));
    }

    // Frontal surface.
    p.setPen(QPen(QColor(0xcc, 0x2e, 0x26), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(surfaceFront, QPointF(kW, frontY(kW)));

    // Warm air gliding up over the cold wedge.
    const QColor warmInk(0xb0, 0x40, 0x1c);
    auto upglide = [&](qreal startY, qreal offset, qreal endX) {
        QPainterPath path;
        const qreal joinX = surfaceFront.x() - offset * 0.6;
        path.moveTo(14, startY);
        path.cubicTo(QPointF(joinX - 30, startY), QPointF(joinX, frontY(joinX) - offset),
                     QPointF(joinX + 40, frontY(joinX + 40) - offset));
        path.lineTo(endX, frontY(endX) - offset);
        p.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(QPen(warmInk, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        const QPointF tip(endX, frontY(endX) - offset);
        arrowHead(p, tip + QPointF(1, -slope), QPointF(1, -slope), 12, 5.5);
    };
    upglide(ground - 12, 14, 350);
    {
        // Warm air further back heading for the front as well.
        QPainterPath feed;
        feed.moveTo(14, 212);
        feed.cubicTo(48, 212, 70, 200, 92, 186);
        p.setPen(QPen(warmInk, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(feed);
        arrowHead(p, QPointF(98, 182), QPointF(1, -slope), 12, 5.5);
    }

    // Ground.
    p.fillRect(QRectF(0, ground, kW, kH - ground), QColor(0xf2, 0xee, 0xe6));
    p.setPen(QPen(colour::ink, 2.0));
    p.drawLine(QPointF(0, ground), QPointF(kW, ground));

    // Labels.
    p.setFont(labelFont(15, true));
    p.setPen(Qt::white);
    text(p, QPointF(170, 184), Qt::AlignCenter, QStringLiteral("Ns"));
    p.setPen(colour::navy);
    text(p, QPointF(309, 122), Qt::AlignCenter, QStringLiteral("As"));
    text(p, QPointF(384, 92), Qt::AlignCenter, QStringLiteral("Cs"));
    text(p, QPointF(466, 42), Qt::AlignCenter, QStringLiteral("Ci"));

    p.setFont(labelFont(20, true));
    p.setPen(colour::navy);
    text(p, QPointF(392, 246), Qt::AlignCenter, QStringLiteral("寒気"));
    p.setPen(warmInk);
    text(p, QPointF(70, 110), Qt::AlignCenter, QStringLiteral("暖気"));

    p.setFont(labelFont(13));
    p.setPen(QColor(0xcc, 0x2e, 0x26));
    {
        p.save();
        const QPointF at(404, frontY(404) + 14);
        p.translate(at);
        p.rotate(-qRadiansToDegrees(std::atan(slope)));
        text(p, QPointF(0, 0), Qt::AlignCenter, QStringLiteral("前線面"));
        p.restore();
    }

    // Surface front: its map symbol (semicircles on the side it moves towards) under the ground.
    const QColor frontRed(0xcc, 0x2e, 0x26);
    p.setPen(QPen(frontRed, 2.2));
    p.setBrush(frontRed);
    p.drawEllipse(surfaceFront, 3.2, 3.2);
    const qreal sx = surfaceFront.x();
    p.drawLine(QPointF(sx, ground + 8), QPointF(sx, ground + 44));
    for (qreal cy : {ground + 17.0, ground + 35.0}) {
        QPainterPath bump;
        bump.moveTo(sx, cy - 6);
        bump.arcTo(QRectF(sx - 6, cy - 6, 12, 12), 90, -180);
        bump.closeSubpath();
        p.setPen(Qt::NoPen);
        p.drawPath(bump);
    }
    p.setFont(labelFont(13));
    p.setPen(frontRed);
    text(p, QPointF(sx - 10, ground + 26), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("温暖前線"));

    // Direction of travel: towards the cold air.
    p.setPen(QPen(colour::navy, 3.0, Qt::SolidLine, Qt::FlatCap));
    arrow(p, QPointF(170, ground + 26), QPointF(262, ground + 26), 1, 14, 7);
    p.setFont(labelFont(15, true));
    p.setPen(colour::navy);
    text(p, QPointF(272, ground + 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("進行方向"));
    return img;
}

QImage liftCurve()
{
    QImage img = canvas(kW, kH, Qt::white);
    QPainter p(&img);
    prepare(p);

    const QRectF plot(78, 40, 372, 252);
    const double aMin = -4, aMax = 22;
    const double cMin = -0.4, cMax = 1.6;
    auto X = [&](double a) { return plot.left() + (a - aMin) / (aMax - aMin) * plot.width(); };
    auto Y = [&](double c) { return plot.bottom() - (c - cMin) / (cMax - cMin) * plot.height(); };

    // Linear from the zero-lift angle, rounding into the peak, then the drop past the stall.
    const double zeroLift = facts::zero_lift_angle, slope = facts::lift_slope_per_degree, bendStart = 12,
                 stall = facts::stall_angle, clMax = facts::max_lift_coefficient;
    auto hermite = [](double t, double p0, double m0, double p1, double m1) {
        const double t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
    };
    auto cl = [&](double a) {
        if (a <= bendStart)
            return slope * (a - zeroLift);
        if (a <= stall) {
            const double h = stall - bendStart;
            return hermite((a - bendStart) / h, slope * (bendStart - zeroLift), slope * h, clMax, 0);
        }
        const double h = 5;
        return hermite((a - stall) / h, clMax, 0, 1.0, -0.07 * h);
    };

    // Grid.
    p.setPen(QPen(QColor(0xe4, 0xea, 0xf1), 1));
    for (int a = -4; a <= 22; a += 2)
        p.drawLine(QPointF(X(a), plot.top()), QPointF(X(a), plot.bottom()));
    for (int i = -2; i <= 8; ++i)
        p.drawLine(QPointF(plot.left(), Y(i * 0.2)), QPointF(plot.right(), Y(i * 0.2)));
    p.setPen(QPen(QColor(0x8a, 0x94, 0xa3), 1.2));
    p.drawLine(QPointF(X(0), plot.top()), QPointF(X(0), plot.bottom()));
    p.drawLine(QPointF(plot.left(), Y(0)), QPointF(plot.right(), Y(0)));

    // Axes with ticks.
    p.setPen(QPen(colour::ink, 1.6));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setFont(labelFont(13));
    for (int a = -4; a <= 22; a += 2) {
        const bool major = a % 4 == 0;
        p.drawLine(QPointF(X(a), plot.bottom()), QPointF(X(a), plot.bottom() - (major ? 7 : 4)));
        if (major)
            text(p, QPointF(X(a), plot.bottom() + 5), Qt::AlignHCenter | Qt::AlignTop, withMinus(QString::number(a)));
    }
    for (int i = -2; i <= 8; ++i) {
        p.drawLine(QPointF(plot.left(), Y(i * 0.2)), QPointF(plot.left() + 6, Y(i * 0.2)));
        const QString label = i == 0 ? QStringLiteral("0") : QString::number(i * 0.2, 'f', 1);
        text(p, QPointF(plot.left() - 7, Y(i * 0.2)), Qt::AlignRight | Qt::AlignVCenter, withMinus(label));
    }
    p.setFont(labelFont(15));
    text(p, QPointF(plot.center().x(), plot.bottom() + 40), Qt::AlignCenter, QStringLiteral("迎え角 α (°)"));
    text(p, QPointF(plot.left() - 40, plot.top() - 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("揚力係数 CL"));

    // Guide lines at the stall.
    p.setPen(QPen(colour::navyLight, 1.3, Qt::DashLine));
    p.drawLine(QPointF(X(stall), plot.bottom()), QPointF(X(stall), Y(clMax)));
    p.drawLine(QPointF(plot.left(), Y(clMax)), QPointF(X(stall), Y(clMax)));
    p.setFont(labelFont(15, true));
    p.setPen(colour::navy);
    haloText(p, QPointF(X(stall) + 7, Y(-0.26)), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("失速角"));
    haloText(p, QPointF(plot.left() + 10, Y(clMax) - 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CLmax"));

    // The curve.
    QPainterPath curve;
    bool first = true;
    for (double a = aMin; a <= 21.0 + 1e-9; a += 0.05) {
        const QPointF pt(X(a), Y(cl(a)));
        if (first)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
        first = false;
    }
    p.setPen(QPen(colour::navy, 2.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::navy);
    p.drawEllipse(QPointF(X(stall), Y(clMax)), 3.5, 3.5);
    return img;
}

} // namespace art
