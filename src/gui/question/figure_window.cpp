#include "gui/question/figure_window.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <exception>

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/practice/figure_placement.h"
#include "gui/widgets/accessible.h"

namespace practice {

QImage decode_figure(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The header is read before any pixel, so a damaged or absurd size is refused without the
    // decoder ever allocating for it.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !figure_dimensions_acceptable(claimed)) {
        return {};
    }
    QImage image;
    if (!reader.read(&image) || !figure_dimensions_acceptable(image.size())) {
        return {};
    }
    return image;
}

FigureWindow::FigureWindow(data::Recordset* record, std::function<QWidget*()> focus_home, QWidget* parent,
                           const QString& title, std::function<QRect()> keep_clear)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      focus_home_(std::move(focus_home)),
      title_(title),
      keep_clear_(std::move(keep_clear)),
      record_(record) {
    setObjectName("figure");
    setWindowTitle(title_.isEmpty() ? QStringLiteral(" Figure") : " " + title_);
    ui::expose_as_window(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The practice window keeps the keyboard: showing the figure must not take it away.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    figureshow = new QLabel(this);
    figureshow->setObjectName("figureshow");
    figureshow->setFocusPolicy(Qt::NoFocus);
    figureshow->setAccessibleName("図");
    Timer.setObjectName("Timer");
    connect(&Timer, &QTimer::timeout, this, [this] { hand_focus_back(); });
    load();
}

void FigureWindow::load() {
    Timer.stop();
    Timer.setInterval(3);
    Timer.setSingleShot(true);
    figureshow->move(0, 0);
    figure_bytes_.clear();
    // Without a question to read, the window shows the note like any unreadable figure.
    if (data::Recordset* rs = record_) {
        try {
            if (title_.isEmpty()) {
                setWindowTitle(" 問題 " + rs->value(data::field::number).toString());
            }
            figure_bytes_ = rs->value(data::field::figure).toByteArray();
        } catch (const std::exception&) {
            figure_bytes_.clear();
        }
    }
    picture_ = decode_figure(figure_bytes_);
    figure_shown_ = !picture_.isNull();
    if (!figure_shown_) {
        show_note();
    }
    place();
}

void FigureWindow::show_note() {
    // A figure that cannot be read costs the question its picture, not the practice: a note
    // in the figure's place says so and the question goes on without it.
    figureshow->setText(unreadable_note);
    figureshow->setAlignment(Qt::AlignCenter);
    figureshow->setAccessibleName(unreadable_note);
    figureshow->setMargin(12);
}

void FigureWindow::place() {
    const QWidget* home = focus_home_ ? focus_home_() : nullptr;
    QScreen* screen = home ? home->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QSize natural = figure_shown_ ? picture_.size() : figureshow->sizeHint();
    const QMargins frame = frame_margins();
    placed_with_ = frame;
    const QRect keep_clear = keep_clear_ ? keep_clear_() : QRect();
    const FigurePlacement placement = place_figure(screen->availableGeometry(), natural, frame, keep_clear);
    if (figure_shown_) {
        QImage shown = picture_;
        if (placement.picture != picture_.size()) {
            shown = picture_.scaled(placement.picture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        figureshow->setPixmap(QPixmap::fromImage(shown));
    }
    figureshow->setGeometry(QRect(QPoint(0, 0), placement.picture));
    setFixedSize(placement.picture);
    move(placement.client.topLeft() - QPoint(frame.left(), frame.top()));
}

QMargins FigureWindow::frame_margins() const {
    if (!isVisible()) {
        return {};
    }
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool FigureWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // Some window managers hand the focus over on a click all the same; it goes back
            // to the practice window a moment later, when this click has been dealt with.
            Timer.start();
            break;
        case QEvent::Move:
        case QEvent::Show:
            // The frame is known only once the window manager has framed the window; the
            // corner placement is redone with it.
            if (isVisible() && frame_margins() != placed_with_) {
                place();
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void FigureWindow::hand_focus_back() {
    Timer.stop();
    try {
        QWidget* home = focus_home_ ? focus_home_() : nullptr;
        if (!home || !home->isVisible() || !home->isEnabled()) {
            return;  // the practice window is hidden while the editor works
        }
        home->window()->activateWindow();
        home->setFocus(Qt::ActiveWindowFocusReason);
    } catch (const std::exception&) {
    }
}

void FigureWindow::closeEvent(QCloseEvent* event) {
    Timer.stop();
    figureshow->clear();
    picture_ = QImage();
    emit closed();
    event->accept();
}

}  // namespace practice
