#pragma once
#include "core/common/word.h"
#include "gui/widgets/button.h"
