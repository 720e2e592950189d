#pragma once

#include <memory>

namespace practice {

// Where the practice window's chance comes from. Tests put in a scripted source.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A fraction in [0, 1).
    virtual double fraction() = 0;
    // A whole number in [0, n) with equal chance for each (n > 0).
    int below(int n);
};

// Seeded once from the system's entropy and the clock, so every run has its own order.
std::unique_ptr<RandomSource> make_system_random();

}  // namespace practice
