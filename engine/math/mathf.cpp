#include "engine/math/mathf.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace engine {

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }

float inverse_lerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float delta_angle(float a, float b) {
    float d = repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }

float float_remainder(float a, float b) { return std::fmod(a, b); }

int truncate_to_int(float v) {
    if (std::isnan(v)) return 0;
    // Compare in double: INT_MAX is not representable as a float.
    const double t = std::trunc(static_cast<double>(v));
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

float repeat(float t, float length) {
    assert(length > 0.0f);
    if (!(length > 0.0f)) return 0.0f;
    // fmod is exact; doing the rest in double keeps large t from losing the fraction.
    double r = std::fmod(static_cast<double>(t), static_cast<double>(length));
    if (r < 0.0) r += length;
    const auto result = static_cast<float>(r);
    // A value just below length rounds onto it, which is the same place as 0.
    return result >= length ? 0.0f : result;
}

float move_towards(float current, float target, float max_delta) {
    const float d = target - current;
    if (std::fabs(d) <= max_delta) return target;
    return current + sign(d) * max_delta;
}

bool approximately(float a, float b) {
    const float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 1e-6f * scale;
}

float sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace engine
