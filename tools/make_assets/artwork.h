#pragma once

#include <QImage>
#include <QList>

// Every picture is drawn from scratch by one of these; main.cpp decides file names and formats.
namespace art {

QImage splash();          // 540 x 200
QImage versionArt();      // 300 x 160
QImage skipIcon();        // 32 x 32, transparent
QImage dropIcon();        // 32 x 32, transparent
QImage appIcon(int size = 64); // size x size, transparent; drawn on a 64-unit grid

struct AnimFrame
{
    QImage image;
    int delayCentiseconds;
};
QList<AnimFrame> errorCharacterFrames(); // 96 x 96
QImage errorCharacterRare();             // 96 x 96

QImage windTriangle();   // 480 x 360
QImage holdingPattern(); // 480 x 360
QImage warmFront();      // 480 x 360
QImage liftCurve();      // 480 x 360

} // namespace art
