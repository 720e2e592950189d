#pragma once

#include <QString>

namespace ui {

inline const QString proportional_font = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString fixed_pitch_font = QStringLiteral("ＭＳ ゴシック");

// Maps the two Japanese font names the forms use onto the fonts of a Linux desktop.
void install_font_substitutions();

}  // namespace ui
