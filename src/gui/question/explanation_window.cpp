#include "gui/question/explanation_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/question/question_view.h"
#include "gui/widgets/accessible.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/rich_text_box.h"

namespace practice {

namespace {
// An explanation is longer than a question; beyond this it is cut with a note, as a question is.
constexpr int max_explanation_shown = 10000;
constexpr int window_width = 520;
constexpr int window_height = 340;
}  // namespace

ExplanationWindow::ExplanationWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("explanation");
    setWindowTitle(" 解説");
    ui::expose_as_window(this);
    setAccessibleName("解説（キー " + key + " で表示と非表示）");
    setToolTip(" 解説 (" + key + " で表示・非表示) ");
    // Like the figure, it never takes the keyboard from the practice window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    heading = new QLabel(this);
    heading->setObjectName("explanation_heading");
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(QFont(ui::proportional_font, 10));
    text = new ui::RichTextBox(this);
    text->setObjectName("explanation_text");
    text->setAccessibleName("解説");
    text->setFocusPolicy(Qt::NoFocus);
    source = new QLabel(this);
    source->setObjectName("explanation_source");
    source->setTextFormat(Qt::PlainText);
    source->setWordWrap(true);
    source->setFont(QFont(ui::proportional_font, 10));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    layout->addWidget(source);
    setFixedSize(window_width, window_height);
}

void ExplanationWindow::show_explanation(const ExplanationShown& shown, data::Recordset& settings) {
    shown_ = shown;
    const QColor screen = ui::colour_from_value(settings.value(data::field::screen_colour).toLongLong());
    const QColor ink = ui::colour_from_value(settings.value(data::field::question_colour).toLongLong());
    ui::set_back_colour(this, screen);
    ui::set_back_colour(text, screen);
    ui::set_back_colour(text->viewport(), screen);
    for (QLabel* label : {heading, source}) {
        ui::set_text_colour(label, ink);
    }
    heading->setText(shown.heading);
    heading->setAccessibleName(shown.heading);
    render_marked_text(text, shown.text, settings, max_explanation_shown);
    source->setText(shown.source);
    source->setAccessibleName(shown.source);
    source->setVisible(!shown.source.isEmpty());
    if (!isVisible()) {
        place();
    }
    // A tool window stands above the practice window already; shown again, it comes forward.
    show();
}

// Where the practice window's controls stay uncovered: above it (shorter, if need be), else beside
// it, else the top-right corner of the screen.
void ExplanationWindow::place() {
    const QWidget* home = parentWidget();
    QScreen* screen = home ? home->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect free = screen->availableGeometry();
    constexpr int title_bar = 32;  // the frame is not known before the first show
    constexpr int gap = 4;
    constexpr int least_height = 150;
    if (home) {
        const QRect beside = home->frameGeometry();
        const int above = beside.top() - free.top() - title_bar - gap;
        if (above >= least_height) {
            setFixedSize(window_width, std::min(window_height, above));
            // move() places the frame, whose title bar stands above the contents.
            move(std::max(free.left(), beside.right() - window_width), beside.top() - gap - height() - title_bar);
            return;
        }
        setFixedSize(window_width, window_height);
        if (free.right() - beside.right() >= window_width + gap) {
            move(beside.right() + gap, beside.top() + title_bar);
            return;
        }
    }
    setFixedSize(window_width, window_height);
    move(free.right() - width() - 16, free.top() + title_bar);
}

}  // namespace practice
