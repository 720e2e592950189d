/*
 * Maps fractions to whole numbers below n, and supplies the default source: a 64-bit Mersenne
 * Twister seeded from the device and the clock.
 */
#include "core/common/random_source.h"

#include <chrono>
#include <random>

namespace practice {

int RandomSource::below(int n) {
    const int k = int(fraction() * n);
    return k < n ? k : n - 1;  // guards against a fraction that rounds to 1.0 when scaled
}

namespace {
class SystemRandom : public RandomSource {
public:
    SystemRandom() {
        std::random_device device;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // The clock's count is split into its low and high 32 bits so neither half is lost in the
        // seed.
        std::seed_seq seed{device(), device(), unsigned(now), unsigned(now >> 32)};
        engine_.seed(seed);
    }
    double fraction() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937_64 engine_;
};
}  // namespace

std::unique_ptr<RandomSource> make_system_random() { return std::make_unique<SystemRandom>(); }

}  // namespace practice
