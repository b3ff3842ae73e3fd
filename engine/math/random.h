#pragma once
// Seeded pseudo-random numbers that are the same on every machine and standard library:
// the 64-bit Mersenne Twister (its output is fixed by the C++ standard) with our own
// mappings to floats and ranges.

#include "engine/math/vec.h"

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static constexpr std::uint64_t default_seed = 0;

    explicit Random(std::uint64_t seed = default_seed);

    // Starts the sequence again from `seed`.
    void reseed(std::uint64_t seed);

    // Uniform in [0, 1], both ends included.
    [[nodiscard]] float value();
    // Uniform between min and max, both ends included; the bounds may come in either order.
    [[nodiscard]] float range(float min, float max);
    // Uniform over min .. max - 1 (the upper bound is excluded); min when max <= min.
    [[nodiscard]] int range(int min, int max);

    // Uniform over the solid unit sphere / disc (length <= 1).
    [[nodiscard]] Vec3 inside_unit_sphere();
    [[nodiscard]] Vec2 inside_unit_circle();

private:
    std::mt19937_64 engine_;
};

// The process-wide generator behind the game's random draws (main thread only). It starts
// from Random::default_seed; seeding it (the `--seed` option) makes a whole run repeatable.
[[nodiscard]] Random& default_random();
void seed_default_random(std::uint64_t seed);

}  // namespace engine
