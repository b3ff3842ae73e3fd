#pragma once
// Rotations as unit quaternions, and Euler angles in degrees.
//
// Left-handed, y up, z forward, x right. A positive angle about an axis turns, seen from the
// axis's positive end looking toward the origin, clockwise: +90 about up takes forward to
// right, +90 about right takes up to forward, +90 about forward takes right to up.

#include "engine/math/vec.h"

namespace engine {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    // Compares components; q and -q are the same rotation but not equal here.
    constexpr bool operator==(const Quat&) const = default;
};

// Composition: (a * b) applies b first, then a.
[[nodiscard]] Quat operator*(Quat a, Quat b);
// Rotates v by q (q is expected to be of unit length).
[[nodiscard]] Vec3 operator*(Quat q, Vec3 v);

[[nodiscard]] float dot(Quat a, Quat b);
[[nodiscard]] Quat inverse(Quat q);
// Unit length; a zero quaternion becomes the identity.
[[nodiscard]] Quat normalized(Quat q);

// Euler angles in degrees, applied z first, then x, then y: q = qy * qx * qz.
[[nodiscard]] Quat from_euler(Vec3 degrees);
// Each angle in [0, 360); x is read in [0, 90] or [270, 360), so from_euler({0, 0, -75})
// reads back z = 285. At x = ±90 (gimbal lock) z reads 0 and y carries the whole turn.
// Angles within 1e-4 degrees of 0 read back as exactly 0.
[[nodiscard]] Vec3 to_euler(Quat q);

// A zero axis gives the identity.
[[nodiscard]] Quat angle_axis(float degrees, Vec3 axis);
// The rotation that takes forward to `forward` with its up as close to `up` as possible.
// A zero forward gives the identity; a forward along up turns the shortest way from forward.
[[nodiscard]] Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());
// The shortest rotation taking direction `from` to direction `to`.
[[nodiscard]] Quat from_to_rotation(Vec3 from, Vec3 to);

// Shortest-way spherical interpolation, t clamped to 0..1.
[[nodiscard]] Quat slerp(Quat a, Quat b, float t);
// The angle in degrees of the rotation from a to b, 0..180.
[[nodiscard]] float angle_between(Quat a, Quat b);

}  // namespace engine
