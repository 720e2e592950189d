// make_assets <repo-root>
//
// Draws the program's artwork (splash, icons, error character) into assets/ and the
// question-bank figures into bank/figures/. Everything is drawn with QPainter, so the
// pictures can be remade at any time and come out the same on every run.

#include "artwork.h"
#include "gif_writer.h"
#include "paint_util.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <functional>

namespace {

int failures = 0;

void report(const QString &path, bool ok, const QString &note = QString())
{
    const QString rel = QFileInfo(path).fileName();
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "make_assets: FAILED %s %s\n", qPrintable(path), qPrintable(note));
        return;
    }
    std::printf("%-28s %7lld bytes  %s\n", qPrintable(rel), QFileInfo(path).size(), qPrintable(note));
}

// Reads the file back so a broken writer or a wrong size is noticed here, not in the program.
QString readBack(const QString &path, QSize expected)
{
    QImageReader reader(path);
    const QImage img = reader.read();
    if (img.isNull())
        return QStringLiteral("unreadable: %1").arg(reader.errorString());
    if (img.size() != expected)
        return QStringLiteral("size %1x%2, wanted %3x%4")
            .arg(img.width()).arg(img.height()).arg(expected.width()).arg(expected.height());
    return QString();
}

void save(const QString &path, const QImage &image, const std::function<bool(const QImage &, const QString &)> &writer)
{
    if (!writer(image, path)) {
        report(path, false, QStringLiteral("could not write"));
        return;
    }
    const QString problem = readBack(path, image.size());
    report(path, problem.isEmpty(), problem.isEmpty()
               ? QStringLiteral("%1x%2").arg(image.width()).arg(image.height())
               : problem);
}

void saveAnimation(const QString &path, const QList<art::AnimFrame> &frames)
{
    GifWriter gif;
    for (const art::AnimFrame &f : frames)
        gif.addFrame(f.image, f.delayCentiseconds);
    if (!gif.write(path)) {
        report(path, false, QStringLiteral("could not write"));
        return;
    }
    // Decode with Qt's own GIF reader and compare every pixel with what we meant to store.
    const QList<QImage> expected = gif.quantisedFrames();
    QImageReader reader(path);
    if (!reader.canRead()) {
        report(path, false, QStringLiteral("Qt cannot read it back"));
        return;
    }
    int count = 0;
    QString problem;
    while (reader.canRead() && problem.isEmpty()) {
        const QImage got = reader.read();
        if (got.isNull())
            break;
        if (count >= expected.size()) {
            problem = QStringLiteral("more frames than written");
        } else if (got.convertToFormat(QImage::Format_RGB32) != expected[count]) {
            problem = QStringLiteral("frame %1 decodes differently").arg(count);
        }
        ++count;
    }
    if (problem.isEmpty() && count != expected.size())
        problem = QStringLiteral("decoded %1 frames, wrote %2").arg(count).arg(expected.size());
    report(path, problem.isEmpty(),
           problem.isEmpty() ? QStringLiteral("%1 frames, %2 colours, decodes exactly")
                                   .arg(count).arg(gif.paletteSize())
                             : problem);
}

} // namespace

int main(int argc, char **argv)
{
    // A build machine usually has no display; the offscreen platform is all we need.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: make_assets <repository root>\n");
        return 2;
    }
    const QDir root(args[1]);
    if (!root.exists()) {
        std::fprintf(stderr, "make_assets: no such folder: %s\n", qPrintable(args[1]));
        return 2;
    }
    if (!art::haveJapaneseFont()) {
        std::fprintf(stderr, "make_assets: install fonts-noto-cjk or fonts-ipafont-gothic first\n");
        return 1;
    }
    root.mkpath(QStringLiteral("assets"));
    root.mkpath(QStringLiteral("bank/figures"));
    const QString assets = root.filePath(QStringLiteral("assets")) + QLatin1Char('/');
    const QString figures = root.filePath(QStringLiteral("bank/figures")) + QLatin1Char('/');

    auto jpeg = [](int quality) {
        return [quality](const QImage &img, const QString &path) { return art::saveJpeg(img, path, quality); };
    };
    const auto png = [](const QImage &img, const QString &path) { return art::savePng(img, path); };
    const auto bmp = [](const QImage &img, const QString &path) { return art::saveBmp24(img, path); };

    save(assets + QStringLiteral("splash.jpg"), art::splash(), jpeg(90));
    save(assets + QStringLiteral("skip.png"), art::skipIcon(), png);
    saveAnimation(assets + QStringLiteral("error_character.gif"), art::errorCharacterFrames());
    save(assets + QStringLiteral("error_character_rare.jpg"), art::errorCharacterRare(), jpeg(90));
    save(assets + QStringLiteral("version.jpg"), art::versionArt(), jpeg(90));
    save(assets + QStringLiteral("drop_icon.png"), art::dropIcon(), png);
    save(assets + QStringLiteral("soranote.png"), art::appIcon(), png);
    // The menu entry's icon, at the sizes desktops look for in the hicolor theme.
    root.mkpath(QStringLiteral("assets/icons"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        save(assets + QStringLiteral("icons/soranote_%1.png").arg(size), art::appIcon(size), png);
    }

    save(figures + QStringLiteral("wind_triangle.jpg"), art::windTriangle(), jpeg(92));
    save(figures + QStringLiteral("holding_pattern.bmp"), art::holdingPattern(), bmp);
    save(figures + QStringLiteral("warm_front.bmp"), art::warmFront(), bmp);
    save(figures + QStringLiteral("lift_curve.jpg"), art::liftCurve(), jpeg(92));

    if (failures) {
        std::fprintf(stderr, "make_assets: %d file(s) failed\n", failures);
        return 1;
    }
    return 0;
}
