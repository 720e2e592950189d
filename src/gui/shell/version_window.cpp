/*
 * Builds a fixed-size frameless dialog of three labels stacked in order: the artwork, the white
 * version text on it and a clear cover the size of the window on top. A mouse-button release on
 * any of them closes it.
 */
#include "gui/shell/version_window.h"

#include <QEvent>
#include <QLabel>

#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"

namespace shell {

const QString VersionWindow::version_text = QStringLiteral("Version " SORANOTE_VERSION);

VersionWindow::VersionWindow(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    using ui::twips_rect;
    setObjectName("version");
    setWindowTitle(" バージョン情報");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ui::twips(8100), ui::twips(3000));
    setCursor(Qt::PointingHandCursor);
    ui::set_back_colour(this, Qt::white);

    auto* picture = new QLabel(this);
    picture->setObjectName("picture");
    picture->setGeometry(rect());
    picture->setPixmap(QPixmap(":/assets/version.jpg"));
    picture->setAccessibleName("Soranote");

    auto* text = new QLabel(version_text, this);
    text->setObjectName("lbl_0");
    text->setGeometry(twips_rect(1080, 2280, 1245, 225));
    QFont bold(ui::proportional_font);
    bold.setPointSizeF(11.25);
    bold.setBold(true);
    text->setFont(bold);
    ui::set_text_colour(text, Qt::white);
    // Translucent so the artwork shows around the white text.
    text->setAttribute(Qt::WA_TranslucentBackground);
    lbl.add(0, text);

    // Made last so that it lies on top and takes every click. Its tooltip is what the mouse shows
    // on hover.
    auto* cover = new QLabel(this);
    cover->setObjectName("lbl_1");
    cover->setGeometry(rect());
    cover->setToolTip(" クリックで閉じます ");
    cover->setAccessibleName("クリックで閉じます");
    cover->setAttribute(Qt::WA_TranslucentBackground);
    lbl.add(1, cover);
    lbl.for_each([this](int, QLabel* l) { l->installEventFilter(this); });

    // Centred on the owner. Without an owner, placement is left to the window system.
    if (owner) {
        move(owner->geometry().center() - rect().center());
    }
}

// Only the labels in lbl are watched, and any button's release closes the window.
bool VersionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace shell
