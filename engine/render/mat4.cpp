/*
 * Builds the renderer's model, view and projection matrices and applies them to points and
 * directions. The product chains them, its right-hand factor acting first. Of the three builders
 * only perspective departs from a bottom row of 0, 0, 0, 1.
 */
#include "engine/render/mat4.h"

#include <cmath>
#include <numbers>

namespace engine {

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Mat4 Mat4::trs(Vec3 position, Quat rotation, Vec3 scale) {
    const Vec3 x = rotation * Vec3::right() * scale.x;
    const Vec3 y = rotation * Vec3::up() * scale.y;
    const Vec3 z = rotation * Vec3::forward() * scale.z;
    Mat4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
    return r;
}

Mat4 Mat4::perspective(float fov_degrees, float aspect, float near_clip, float far_clip) {
    // The 360 halves the angle while turning it into radians: 90 degrees gives tan 45 = 1, so f =
    // 1.
    const float f = 1.0f / std::tan(fov_degrees * std::numbers::pi_v<float> / 360.0f);
    Mat4 r;
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (far_clip + near_clip) / (far_clip - near_clip);
    r.at(2, 3) = -2 * far_clip * near_clip / (far_clip - near_clip);
    // Puts view-space z into w, so the later divide by w shrinks things with distance.
    r.at(3, 2) = 1;
    return r;
}

Mat4 Mat4::view(Vec3 position, Quat rotation) {
    const Quat inv = inverse(rotation);
    const Vec3 x = inv * Vec3::right();
    const Vec3 y = inv * Vec3::up();
    const Vec3 z = inv * Vec3::forward();
    // The move is undone before the turn, so -position has to be turned too.
    const Vec3 t = inv * -position;
    Mat4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    return r;
}

// Skips the bottom row and any divide by w, so a projection needs more than this.
Vec3 Mat4::transform_point(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transform_direction(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

}  // namespace engine
