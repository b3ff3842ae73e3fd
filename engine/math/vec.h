/*
 * Does float arithmetic component by component on two small value types. The compound operators
 * change their left side and return it, the free operators build a new value, and length_squared
 * is dot of a vector with itself. Whatever is constexpr can also be used in constant expressions.
 */
#pragma once
// 2D and 3D vectors. Axes: x right, y up, z forward (left-handed); lengths in metres.

namespace engine {

struct Vec2 {
    // The initialisers fill in what a braced list leaves out: Vec2{1} is (1, 0).
    float x = 0, y = 0;

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 right() { return {1, 0}; }

    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // s is a copy, so dividing a vector by its own component works: (2, 4) divided by its x gives
    // (1, 2), although x changes first.
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
    // Exact comparison with no tolerance: 0 equals -0, and a vector holding a NaN differs even
    // from itself.
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator*(float s, Vec2 a) { return a * s; }
constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

[[nodiscard]] constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Positive when the angle between the two is below 90 degrees, 0 when they are perpendicular:
// dot(up, down) is -1.
[[nodiscard]] constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// With these axes cross(right, up) = forward and cross(up, forward) = right.
[[nodiscard]] constexpr Vec3 cross(Vec3 a, Vec3 b) {
    // For right (1, 0, 0) and up (0, 1, 0) only the last term is non-zero: 1 * 1 - 0 * 0 = 1,
    // which is forward. Swapping the arguments flips the sign, and parallel vectors give zero.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Component by component (a scale applied to a position).
[[nodiscard]] constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Compare it with a squared limit: (3, 4) gives 25, so "within 5 m" is a test against 25.
[[nodiscard]] constexpr float length_squared(Vec2 v) { return dot(v, v); }
[[nodiscard]] constexpr float length_squared(Vec3 v) { return dot(v, v); }
[[nodiscard]] float length(Vec2 v);
[[nodiscard]] float length(Vec3 v);
// Unit length in the same direction; a zero vector stays zero.
[[nodiscard]] Vec2 normalized(Vec2 v);
[[nodiscard]] Vec3 normalized(Vec3 v);
[[nodiscard]] float distance(Vec2 a, Vec2 b);
[[nodiscard]] float distance(Vec3 a, Vec3 b);

// t clamped to 0..1.
[[nodiscard]] Vec2 lerp(Vec2 a, Vec2 b, float t);
[[nodiscard]] Vec3 lerp(Vec3 a, Vec3 b, float t);
// A t outside 0..1 goes past the ends: from 2 to 6, t = 1.5 gives 8. Rounding in b - a means t = 1
// can miss b slightly when the two differ greatly in size.
[[nodiscard]] constexpr Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
[[nodiscard]] constexpr Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace engine
