/*
 * Computes lengths, unit vectors, distances and clamped blends for 2D and 3D vectors. Lengths are
 * worked out in double and narrowed to float only at the end, so even a tiny vector normalises to
 * about unit length.
 */
#include "engine/math/vec.h"

#include "engine/math/mathf.h"

#include <cmath>

namespace engine {
namespace {

// In double the squares of floats are exact and can neither underflow nor overflow.
double length_d(Vec2 v) {
    const double x = v.x, y = v.y;
    return std::sqrt(x * x + y * y);
}

double length_d(Vec3 v) {
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

float length(Vec2 v) { return static_cast<float>(length_d(v)); }
float length(Vec3 v) { return static_cast<float>(length_d(v)); }

Vec2 normalized(Vec2 v) {
    const double len = length_d(v);
    // The negated test catches a NaN length as well as zero; both return the default vector
    // instead of dividing.
    if (!(len > 0.0)) return {};
    return {static_cast<float>(v.x / len), static_cast<float>(v.y / len)};
}

Vec3 normalized(Vec3 v) {
    const double len = length_d(v);
    if (!(len > 0.0)) return {};
    // Divides in double and narrows afterwards: (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
    return {static_cast<float>(v.x / len), static_cast<float>(v.y / len),
            static_cast<float>(v.z / len)};
}

float distance(Vec2 a, Vec2 b) { return length(a - b); }
float distance(Vec3 a, Vec3 b) { return length(a - b); }

Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

}  // namespace engine
