#pragma once
#include "core/data/store.h"
#include "core/exam/paper.h"
