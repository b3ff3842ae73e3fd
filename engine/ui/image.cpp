/*
 * Decides which part of a filled image shows, its colour under the canvas groups, and its size
 * when matched to the sprite. The fill test works on normalized points, so it needs no layout; a
 * radial fill turns the point into a fraction of a turn and compares that with the fill amount.
 */
#include "engine/ui/image.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_sizes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clamped_amount(float amount) { return amount > 0 ? std::min(amount, 1.0f) : 0.0f; }  // NaN fails > 0

Vec2 edge_direction(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::bottom: return {0, -1};
        case FillOrigin::right: return {1, 0};
        case FillOrigin::top: return {0, 1};
        case FillOrigin::left: return {-1, 0};
    }
    return {0, -1};
}

// How far round from the origin edge a point lies, 0..1 of a full turn.
float sweep(Vec2 point, FillOrigin origin, bool clockwise) {
    const Vec2 start = edge_direction(origin);
    const Vec2 d = point - Vec2{0.5f, 0.5f};
    // The cross and dot products with the start direction give the signed angle from it. From the
    // bottom edge, the point (1, 0.5) gives atan2(0.5, 0), a quarter turn: 0.25, or 0.75 when
    // clockwise.
    float turn = std::atan2(start.x * d.y - start.y * d.x, dot(start, d)) / (2 * pi);  // counter-clockwise
    if (turn < 0) turn += 1;
    // Zero stays zero, so the starting line is the first thing shown in either direction.
    if (clockwise && turn > 0) turn = 1 - turn;
    return turn;
}

}  // namespace

float Image::fill_amount() const { return clamped_amount(fill_amount_); }

void Image::set_fill_amount(float amount) { fill_amount_ = clamped_amount(amount); }

bool Image::filled_at(Vec2 point) const {
    if (type == ImageType::simple) return true;
    const float amount = fill_amount();
    // The ends are settled first: at amount 0 the comparisons below would still show the starting
    // edge.
    if (amount <= 0) return false;
    if (amount >= 1) return true;
    switch (fill_method) {
        case FillMethod::horizontal:
            // From the right, an amount of 0.25 shows x from 0.75 on.
            return fill_origin == FillOrigin::right ? point.x >= 1 - amount : point.x <= amount;
        case FillMethod::vertical:
            return fill_origin == FillOrigin::top ? point.y >= 1 - amount : point.y <= amount;
        case FillMethod::radial360:
            return sweep(point, fill_origin, fill_clockwise) <= amount;
    }
    return true;
}

Color Image::visible_color() const {
    Color c = color;
    c.a *= group_alpha(game_object());
    return c;
}

bool Image::set_native_size() {
    auto* rt = get_component<RectTransform>();
    if (!rt) {
        log::error("{}: set_native_size needs a RectTransform on the object", path_of(game_object()));
        return false;
    }
    auto* sizes = world().service<SpriteSizes>();
    const auto pixels = sizes ? sizes->find(sprite) : std::nullopt;
    if (!pixels) {
        log::error("{}: no size known for sprite '{}'", path_of(game_object()), sprite);
        return false;
    }
    rt->set_size(*pixels);
    return true;
}

}  // namespace engine
