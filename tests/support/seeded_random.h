#pragma once

#include <random>

#include "core/common/random_source.h"

namespace testing_support {

// A repeatable chance for the practice rules and windows.
class SeededRandom : public practice::RandomSource {
public:
    explicit SeededRandom(unsigned seed) : engine_(seed) {}
    double fraction() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937 engine_;
};

}  // namespace testing_support
