#include "engine/math/random.h"

#include <algorithm>
#include <limits>

namespace engine {

Random::Random(std::uint64_t seed) : engine_(seed) {}

void Random::reseed(std::uint64_t seed) { engine_.seed(seed); }

float Random::value() {
    // 24 bits, a float's precision: k / (2^24 - 1) reaches 0 and 1 exactly.
    constexpr std::uint64_t max24 = (std::uint64_t{1} << 24) - 1;
    const std::uint64_t k = engine_() >> 40;
    return static_cast<float>(static_cast<double>(k) / static_cast<double>(max24));
}

float Random::range(float min, float max) {
    const float t = value();
    // This form gives min at t = 0 and max at t = 1 exactly, and cannot overflow when the
    // bounds are far apart; the clamp removes a last-bit overshoot in between.
    const float v = min * (1.0f - t) + max * t;
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Reject the low draws that would make some results more likely than others:
    // 2^64 mod span of them, computed as (2^64 - span) mod span.
    const std::uint64_t reject_below = (std::uint64_t{0} - span) % span;
    std::uint64_t draw = engine_();
    while (draw < reject_below) draw = engine_();
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

Vec3 Random::inside_unit_sphere() {
    // Rejection from the enclosing cube keeps the density uniform.
    for (;;) {
        const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (length_squared(p) <= 1.0f) return p;
    }
}

Vec2 Random::inside_unit_circle() {
    for (;;) {
        const Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (length_squared(p) <= 1.0f) return p;
    }
}

Random& default_random() {
    static Random instance;
    return instance;
}

void seed_default_random(std::uint64_t seed) { default_random().reseed(seed); }

}  // namespace engine
