#include "gui/widgets/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void init_assets() { Q_INIT_RESOURCE(assets); }

namespace ui {

void init_resources() { init_assets(); }

}  // namespace ui
