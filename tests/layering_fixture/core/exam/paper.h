#pragma once
#include "core/data/store.h"
