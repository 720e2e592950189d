#pragma once
#include "core/study/record.h"
