#pragma once

namespace ui {

// Puts the application's style under one that draws every control's keyboard focus (check boxes,
// options, list rows, the message boxes' buttons) as a solid two-pixel ring in black or white,
// whichever stands out more, from the moment the control has the keyboard. The desktop style
// draws a faint ring, and only once Tab has been pressed. Installed once; later calls do nothing.
void install_focus_style();

}  // namespace ui
