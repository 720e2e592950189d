/*
 * Sends each colour request to the test hook when one is set, and otherwise to Qt's modal colour
 * dialog. A function-local static keeps the hook for the whole run.
 */
#include "gui/widgets/colour_dialog.h"

#include <QColorDialog>

namespace ui {

namespace {
ColourHook& hook() {
    static ColourHook installed;
    return installed;
}
}  // namespace

void set_colour_hook(ColourHook h) {
    hook() = std::move(h);
}

std::optional<QColor> choose_colour(QWidget* parent, const QColor& initial) {
    if (hook()) {
        return hook()(initial);
    }
    const QColor chosen = QColorDialog::getColor(initial, parent, " 色の設定");
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen;
}

}  // namespace ui
