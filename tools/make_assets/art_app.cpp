// Program artwork: splash, version window picture and the small icons.

#include "artwork.h"
#include "paint_util.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QRadialGradient>

namespace art {

namespace {

void skyBackground(QPainter &p, const QRectF &r, QPointF sun)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(0x16, 0x4c, 0x96));
    sky.setColorAt(0.55, QColor(0x4d, 0x97, 0xdb));
    sky.setColorAt(1.0, QColor(0xbd, 0xe0, 0xf8));
    p.fillRect(r, sky);

    QRadialGradient glow(sun, r.height() * 0.9);
    glow.setColorAt(0.0, QColor(255, 255, 255, 150));
    glow.setColorAt(0.3, QColor(255, 255, 255, 55));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
}

// The airliner with two fading contrails, drawn at the painter's current origin.
void airlinerWithTrails(QPainter &p, qreal trailLength)
{
    for (int side : {-1, 1}) {
        QLinearGradient fade(QPointF(-4, 0), QPointF(-4 - trailLength, 0));
        fade.setColorAt(0.0, QColor(255, 255, 255, 190));
        fade.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(QPen(QBrush(fade), 3.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(-4, side * 20), QPointF(-4 - trailLength, side * 20));
    }
    // A faint navy rim keeps the white silhouette crisp against the pale lower sky.
    p.setPen(QPen(QColor(0x16, 0x2a, 0x52, 70), 1.0));
    p.setBrush(Qt::white);
    p.drawPath(airlinerTopView());
}

} // namespace

QImage splash()
{
    const int w = 540;
    const int h = 200;
    const int band = 30;
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    prepare(p);
    skyBackground(p, QRectF(0, 0, w, h - band), QPointF(470, 34));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawPath(cloudShape(250, h - band + 4, 170, 40));
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawPath(cloudShape(-30, h - band + 8, 200, 46));
    p.drawPath(cloudShape(390, h - band + 8, 190, 44));

    p.save();
    p.translate(448, 70);
    p.rotate(-17);
    p.scale(1.02, 1.02);
    airlinerWithTrails(p, 120);
    p.restore();

    // Title with a soft drop shadow.
    const QString title = QStringLiteral("Soranote");
    p.setFont(uiFont(56, true));
    p.setPen(QColor(0x0c, 0x1d, 0x3d, 90));
    text(p, QPointF(34 + 2, 72 + 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(Qt::white);
    text(p, QPointF(34, 72), Qt::AlignLeft | Qt::AlignVCenter, title);

    // Short navy rule between title and subtitle.
    p.fillRect(QRectF(38, 108, 56, 3), colour::navy);

    p.setFont(uiFont(17));
    p.setPen(Qt::white);
    text(p, QPointF(36, 130), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("定期運送用操縦士 学科試験 問題演習"));

    // Navy footer band with the edition.
    p.fillRect(QRectF(0, h - band, w, band), colour::navy);
    p.fillRect(QRectF(0, h - band, w, 2), QColor(0x7c, 0xc0, 0xf2));
    p.setFont(uiFont(13));
    p.setPen(QColor(0xdd, 0xec, 0xfa));
    text(p, QPointF(w - 18, h - band / 2.0 + 1), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("2010年版"));
    return img;
}

QImage versionArt()
{
    // Same size as the version window (540 x 200); its "Version" text is white and sits at
    // (72, 152), so the lower part of the picture is a navy band that keeps it readable.
    const int w = 540;
    const int h = 200;
    const int band_top = 140;
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    prepare(p);
    skyBackground(p, QRectF(0, 0, w, band_top), QPointF(480, 30));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(cloudShape(300, band_top + 6, 220, 50));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawPath(cloudShape(-24, band_top + 8, 200, 42));

    // Dotted flight path curving up to the plane.
    QPainterPath route;
    route.moveTo(250, 128);
    route.cubicTo(320, 124, 400, 104, 452, 62);
    p.setPen(QPen(QColor(255, 255, 255, 170), 2.0, Qt::DotLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(route);

    p.save();
    p.translate(470, 48);
    p.rotate(-36);
    p.scale(0.6, 0.6);
    airlinerWithTrails(p, 0);
    p.restore();

    const QString title = QStringLiteral("Soranote");
    p.setFont(uiFont(48, true));
    p.setPen(QColor(0x0c, 0x1d, 0x3d, 90));
    text(p, QPointF(36 + 2, 60 + 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(Qt::white);
    text(p, QPointF(36, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.fillRect(QRectF(40, 92, 48, 3), colour::navy);
    p.setFont(uiFont(14));
    p.setPen(Qt::white);
    text(p, QPointF(38, 112), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("定期運送用操縦士 学科試験 問題演習"));

    p.fillRect(QRectF(0, band_top, w, h - band_top), colour::navy);
    p.fillRect(QRectF(0, band_top, w, 2), QColor(0x7c, 0xc0, 0xf2));
    p.setFont(uiFont(11));
    p.setPen(QColor(0xb8, 0xd4, 0xf0));
    text(p, QPointF(w - 18, 186), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("クリックで閉じます"));
    return img;
}

QImage skipIcon()
{
    QImage img = canvas(32, 32, Qt::transparent);
    QPainter p(&img);
    prepare(p);
    // Slightly rounded corners (same-colour stroke) read better than razor-sharp points at 32 px.
    p.setPen(QPen(colour::navy, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour::navy);
    p.drawPolygon(QPolygonF{QPointF(4.5, 8.5), QPointF(14.5, 16), QPointF(4.5, 23.5)});
    p.drawPolygon(QPolygonF{QPointF(14, 8.5), QPointF(24, 16), QPointF(14, 23.5)});
    p.drawRoundedRect(QRectF(24.5, 8.5, 3.2, 15), 0.8, 0.8);
    return img;
}

QImage dropIcon()
{
    QImage img = canvas(32, 32, Qt::transparent);
    QPainter p(&img);
    prepare(p);

    // Picture card.
    const QRectF card(3.5, 12.5, 25, 17);
    p.setPen(QPen(colour::navy, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 2, 2);
    const QRectF inner = card.adjusted(2.5, 2.5, -2.5, -2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::skyLight);
    p.drawRect(inner);
    p.setBrush(QColor(0xff, 0xc9, 0x3c));
    p.drawEllipse(QPointF(inner.right() - 4, inner.top() + 3.5), 2, 2);
    p.setBrush(colour::sky);
    p.drawPolygon(QPolygonF{QPointF(inner.left(), inner.bottom()), QPointF(inner.left() + 6, inner.top() + 4.5),
                            QPointF(inner.left() + 10, inner.top() + 8), QPointF(inner.left() + 13, inner.top() + 5.5),
                            QPointF(inner.right(), inner.bottom())});

    // Down arrow dropping into the card, with a white rim so it stays separate from it.
    QPolygonF down{QPointF(13, 1.5), QPointF(19, 1.5), QPointF(19, 9), QPointF(24, 9),
                   QPointF(16, 17.5), QPointF(8, 9), QPointF(13, 9)};
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(down);
    p.setPen(QPen(colour::navy, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x2a, 0x7f, 0xd6));
    p.drawPolygon(down);
    return img;
}

QImage appIcon(int size)
{
    QImage img = canvas(size, size, Qt::transparent);
    QPainter p(&img);
    prepare(p);
    p.scale(size / 64.0, size / 64.0);

    const QPointF centre(32, 32);
    QRadialGradient disc(QPointF(24, 20), 44);
    disc.setColorAt(0.0, QColor(0x7c, 0xc3, 0xf5));
    disc.setColorAt(0.6, QColor(0x2f, 0x80, 0xd2));
    disc.setColorAt(1.0, QColor(0x1b, 0x5a, 0xa8));
    p.setPen(QPen(colour::navy, 2.2));
    p.setBrush(disc);
    p.drawEllipse(centre, 29.5, 29.5);

    // Dotted trail behind the plane.
    QPainterPath trail;
    trail.moveTo(11, 47);
    trail.quadTo(18, 40, 26, 41);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.0, Qt::DotLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trail);

    // Paper plane heading up and to the right.
    const QPointF nose(50, 16);
    const QPointF wingTip(13, 30);
    const QPointF fold(29, 35.5);
    const QPointF tail(34, 49);
    const QPointF keel(30.5, 41);
    p.setPen(QPen(colour::navy, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xc4, 0xdc, 0xf3));
    p.drawPolygon(QPolygonF{nose, fold, tail});
    p.setBrush(QColor(0x93, 0xb9, 0xe2));
    p.drawPolygon(QPolygonF{fold, keel, tail});
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{nose, wingTip, fold});
    return img;
}

} // namespace art
