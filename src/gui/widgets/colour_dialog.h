#pragma once

#include <QColor>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

// The system's colour chooser, modal, starting from `initial`. Empty when the user cancels.
std::optional<QColor> choose_colour(QWidget* parent, const QColor& initial);

// Tests answer the colour chooser through this hook: while one is set, it receives the colour
// the chooser would start from instead of a window being shown, and its result is the answer.
using ColourHook = std::function<std::optional<QColor>(const QColor& initial)>;
void set_colour_hook(ColourHook hook);

}  // namespace ui
