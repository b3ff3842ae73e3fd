#pragma once
// 2D geometry of the UI, in canvas units (y up, origin bottom left): rectangles and the
// affine maps from one object's frame to the canvas.

#include "engine/math/vec.h"

#include <optional>

namespace engine {

struct Rect {
    Vec2 min;   // bottom left corner
    Vec2 size;

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Edges count as inside.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

// p' = x_axis * p.x + y_axis * p.y + origin.
struct Affine2 {
    Vec2 x_axis{1, 0};
    Vec2 y_axis{0, 1};
    Vec2 origin;

    Vec2 apply(Vec2 p) const { return x_axis * p.x + y_axis * p.y + origin; }
    Vec2 apply_vector(Vec2 v) const { return x_axis * v.x + y_axis * v.y; }
    // None when the map squashes the plane to a line (a zero scale, a quarter turn about x or y).
    std::optional<Affine2> inverse() const;
};

// a after b: (a * b).apply(p) == a.apply(b.apply(p)).
Affine2 operator*(const Affine2& a, const Affine2& b);

}  // namespace engine
