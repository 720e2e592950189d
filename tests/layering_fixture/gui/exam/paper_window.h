#pragma once
#include "gui/widgets/button.h"
#include "gui/practice/pass_window.h"
