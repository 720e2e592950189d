/*
 * Registers fallback families for the two form font names; Qt tries the listed families in order
 * when a named font is missing.
 */
#include "gui/widgets/fonts.h"

#include <QFont>
#include <QStringList>

namespace ui {

void install_font_substitutions() {
    QFont::insertSubstitutions(proportional_font, QStringList{"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"});
    QFont::insertSubstitutions(fixed_pitch_font, QStringList{"IPAGothic", "Noto Sans Mono CJK JP", "Monospace"});
}

}  // namespace ui
