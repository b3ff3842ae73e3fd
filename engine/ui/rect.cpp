/*
 * Inverts and chains the affine maps that place UI objects on the canvas.
 */
#include "engine/ui/rect.h"

#include <cmath>

namespace engine {

std::optional<Affine2> Affine2::inverse() const {
    const float det = x_axis.x * y_axis.y - y_axis.x * x_axis.y;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
    Affine2 inv;
    inv.x_axis = Vec2{y_axis.y, -x_axis.y} / det;
    inv.y_axis = Vec2{-y_axis.x, x_axis.x} / det;
    // The inverse must send the old origin to zero, hence the old origin through the inverted
    // axes, negated.
    inv.origin = -inv.apply_vector(origin);
    return inv;
}

Affine2 operator*(const Affine2& a, const Affine2& b) {
    return {a.apply_vector(b.x_axis), a.apply_vector(b.y_axis), a.apply(b.origin)};
}

}  // namespace engine
