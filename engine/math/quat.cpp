#include "engine/math/quat.h"

#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double deg_to_rad_d = 3.14159265358979323846 / 180.0;
constexpr double rad_to_deg_d = 180.0 / 3.14159265358979323846;

// Below this cosine of the pitch the decomposition treats x as exactly ±90.
constexpr double gimbal_cos = 1e-5;
constexpr float zero_snap_degrees = 1e-4f;

struct Basis {
    Vec3 x, y, z;  // the images of right, up and forward
};

Quat from_basis(const Basis& m) {
    // Pick the largest diagonal term to divide by, which keeps the result accurate.
    const double m00 = m.x.x, m11 = m.y.y, m22 = m.z.z;
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m.y.z - m.z.y) / s;
        qy = (m.z.x - m.x.z) / s;
        qz = (m.x.y - m.y.x) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m.y.z - m.z.y) / s;
        qx = 0.25 * s;
        qy = (m.y.x + m.x.y) / s;
        qz = (m.z.x + m.x.z) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m.z.x - m.x.z) / s;
        qx = (m.y.x + m.x.y) / s;
        qy = 0.25 * s;
        qz = (m.z.y + m.y.z) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m.x.y - m.y.x) / s;
        qx = (m.z.x + m.x.z) / s;
        qy = (m.z.y + m.y.z) / s;
        qz = 0.25 * s;
    }
    return normalized(Quat{static_cast<float>(qx), static_cast<float>(qy),
                           static_cast<float>(qz), static_cast<float>(qw)});
}

float normalize_degrees(double radians) {
    const float d = repeat(static_cast<float>(radians * rad_to_deg_d), 360.0f);
    return (d < zero_snap_degrees || d > 360.0f - zero_snap_degrees) ? 0.0f : d;
}

}  // namespace

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
    // v' = v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = 2.0f * cross(u, v);
    return v + q.w * t + cross(u, t);
}

float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat inverse(Quat q) {
    const float n = dot(q, q);
    if (!(n > 0.0f)) return Quat::identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat normalized(Quat q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 0.0)) return Quat::identity();
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
            static_cast<float>(w / n)};
}

Quat from_euler(Vec3 degrees) {
    const double hx = degrees.x * deg_to_rad_d * 0.5;
    const double hy = degrees.y * deg_to_rad_d * 0.5;
    const double hz = degrees.z * deg_to_rad_d * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz multiplied out.
    return {static_cast<float>(cy * sx * cz + sy * cx * sz),
            static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz),
            static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vec3 to_euler(Quat q) {
    q = normalized(q);
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // The rotation matrix R = Ry * Rx * Rz has, with a = pitch, b = yaw, c = roll:
    // m12 = -sin a, m02 = sin b cos a, m22 = cos b cos a, m10 = sin c cos a, m11 = cos c cos a.
    const double m02 = 2.0 * (x * z + w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);
    const double m12 = 2.0 * (y * z - w * x);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double cos_pitch = std::sqrt(m02 * m02 + m22 * m22);
    const double pitch = std::atan2(-m12, cos_pitch);
    double yaw = 0.0, roll = 0.0;
    if (cos_pitch > gimbal_cos) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Yaw and roll turn about the same axis; give it all to yaw.
        // With roll = 0: m00 = cos b, m20 = -sin b.
        const double m00 = 1.0 - 2.0 * (y * y + z * z);
        const double m20 = 2.0 * (x * z - w * y);
        yaw = std::atan2(-m20, m00);
    }
    return {normalize_degrees(pitch), normalize_degrees(yaw), normalize_degrees(roll)};
}

Quat angle_axis(float degrees, Vec3 axis) {
    const Vec3 n = normalized(axis);
    if (n == Vec3::zero()) return Quat::identity();
    const double half = degrees * deg_to_rad_d * 0.5;
    const auto s = static_cast<float>(std::sin(half));
    return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
    const Vec3 f = normalized(forward);
    if (f == Vec3::zero()) return Quat::identity();
    const Vec3 c = cross(normalized(up), f);
    if (length_squared(c) < 1e-12f) return from_to_rotation(Vec3::forward(), f);
    const Vec3 r = normalized(c);
    return from_basis({r, cross(f, r), f});
}

Quat from_to_rotation(Vec3 from, Vec3 to) {
    const Vec3 a = normalized(from);
    const Vec3 b = normalized(to);
    if (a == Vec3::zero() || b == Vec3::zero()) return Quat::identity();
    const float d = dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis at right angles to `from`.
        Vec3 axis = cross(Vec3::right(), a);
        if (length_squared(axis) < 1e-6f) axis = cross(Vec3::up(), a);
        return angle_axis(180.0f, axis);
    }
    const Vec3 c = cross(a, b);
    return normalized(Quat{c.x, c.y, c.z, 1.0f + d});
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    a = normalized(a);
    b = normalized(b);
    double cos_theta = dot(a, b);
    // q and -q are the same rotation; go the short way round.
    if (cos_theta < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cos_theta = -cos_theta;
    }
    double wa = 1.0 - t, wb = t;
    if (cos_theta < 0.9995) {
        const double theta = std::acos(cos_theta);
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    // Nearly equal rotations: plain interpolation, then normalise, is exact enough.
    return normalized(Quat{static_cast<float>(wa * a.x + wb * b.x),
                           static_cast<float>(wa * a.y + wb * b.y),
                           static_cast<float>(wa * a.z + wb * b.z),
                           static_cast<float>(wa * a.w + wb * b.w)});
}

float angle_between(Quat a, Quat b) {
    // atan2 of the relative rotation keeps precision for small angles, where acos does not.
    const Quat r = normalized(inverse(normalized(a)) * normalized(b));
    const double s = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return static_cast<float>(2.0 * std::atan2(s, std::fabs(double(r.w))) * rad_to_deg_d);
}

}  // namespace engine
