#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace ui {

// A drop-down list is named by what it chooses (「フォントサイズ」), and its value is the entry
// shown. Qt's own accessibility on Linux gives a list its shown entry as its name, so a screen
// reader announced "12" and never said what the 12 was for.
void name_combo_box(QComboBox* box, const QString& purpose);

// A top-level window built on a plain widget (the editor, the figure window) is announced as a
// window with its title, not as the anonymous "filler" Qt makes of a bare widget.
void expose_as_window(QWidget* window);

}  // namespace ui
