#pragma once
// Mat4: a 4×4 matrix for the renderer, column-major as GL reads it (m[column * 4 + row]).
// Points are columns: world = model * local. View space keeps the engine's axes (x right,
// y up, z forward), so the projection maps z in [near, far] to depth [-1, 1] without a flip.

#include "engine/math/quat.h"
#include "engine/math/vec.h"

#include <array>

namespace engine {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    // Translation, then rotation, then scale applied to a local point: T * R * S.
    static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
    // Vertical field of view in degrees; aspect = width / height.
    static Mat4 perspective(float fov_degrees, float aspect, float near_clip, float far_clip);
    // The inverse of a rotation and translation (a camera's pose to its view matrix).
    static Mat4 view(Vec3 position, Quat rotation);

    float& at(int row, int column) { return m[std::size_t(column * 4 + row)]; }
    float at(int row, int column) const { return m[std::size_t(column * 4 + row)]; }

    Vec3 transform_point(Vec3 p) const;
    Vec3 transform_direction(Vec3 d) const;
    Vec3 column(int c) const { return {at(0, c), at(1, c), at(2, c)}; }
};

Mat4 operator*(const Mat4& a, const Mat4& b);

}  // namespace engine
