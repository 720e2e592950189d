#pragma once

namespace ui {

// The pictures are compiled into the forms library; a static library must register them
// explicitly before the first window asks for one.
void init_resources();

}  // namespace ui
