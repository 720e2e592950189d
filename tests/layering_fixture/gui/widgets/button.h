#pragma once
#include "core/exam/paper.h"
