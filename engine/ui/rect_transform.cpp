/*
 * Works out where a UI object lies on its canvas. placement_of climbs to the nearest canvas, and
 * on the way back place_child adds one level at a time: a rectangle in the object's own frame and
 * the map from that frame to the canvas. Nothing is cached here, so a query sees the current
 * anchors and sizes of the ancestors, at the price of walking them again. Corners, bounds and hit
 * tests build on that pair.
 */
#include "engine/ui/rect_transform.h"

#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"

#include <algorithm>

namespace engine {

namespace {

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

// The parent's rectangle, or an empty one at the origin when there is no canvas above.
Rect parent_rect(const GameObject& object) {
    if (!object.parent()) return {};
    const auto p = placement_of(*object.parent());
    return p ? p->rect : Rect{};
}

Rect own_rect(const RectTransform& rt, const Rect& parent) {
    // With a parent 1024 wide, anchors 0 to 1 and a size_delta of -24, the width is 1000; a pivot
    // of 0.5 then puts the left edge at -500, since the pivot is the frame's origin.
    const Vec2 size = mul(parent.size, rt.anchor_max - rt.anchor_min) + rt.size_delta;
    return {-mul(rt.pivot, size), size};
}

}  // namespace

std::optional<Placement> placement_of(const GameObject& object) {
    if (const auto* canvas = object.get_component<Canvas>()) return Placement{{}, canvas->rect()};
    if (!object.parent()) return std::nullopt;
    const auto parent = placement_of(*object.parent());
    if (!parent) return std::nullopt;
    return place_child(*parent, object);
}

Placement place_child(const Placement& parent, const GameObject& child) {
    // A canvas starts afresh with the identity map, so nothing above a nested canvas moves or
    // scales it.
    if (const auto* canvas = child.get_component<Canvas>()) return {{}, canvas->rect()};
    const Transform& t = child.transform();
    Affine2 local;
    // The rotation is in three dimensions and the result is flattened: a turn of 60 degrees about
    // y halves the x axis.
    local.x_axis = xy(t.local_rotation * Vec3::right()) * t.local_scale.x;
    local.y_axis = xy(t.local_rotation * Vec3::up()) * t.local_scale.y;
    Rect rect = parent.rect;
    if (const auto* rt = child.get_component<RectTransform>()) {
        // The point of the parent that the pivot is tied to. Anchors 0.25 to 0.75 with pivot 0.5
        // give 0.5, which is 512 in a parent 1024 wide starting at 0; a local position of 10 makes
        // the origin 522.
        const Vec2 anchor = {lerp_unclamped(rt->anchor_min.x, rt->anchor_max.x, rt->pivot.x),
                             lerp_unclamped(rt->anchor_min.y, rt->anchor_max.y, rt->pivot.y)};
        local.origin = parent.rect.min + mul(parent.rect.size, anchor) + xy(t.local_position);
        rect = own_rect(*rt, parent.rect);
    } else {
        // Without a RectTransform the position counts from the parent's origin, and the parent's
        // rectangle is passed on for children to anchor to.
        local.origin = xy(t.local_position);
    }
    return {parent.to_canvas * local, rect};
}

Vec2 RectTransform::anchored_position() const { return xy(transform().local_position); }

void RectTransform::set_anchored_position(Vec2 position) {
    transform().local_position.x = position.x;
    transform().local_position.y = position.y;
}

Rect RectTransform::rect() const {
    if (const auto p = placement_of(game_object())) return p->rect;
    // Off a canvas there is no parent area to stretch over, so the size is size_delta alone.
    return own_rect(*this, {});
}

void RectTransform::set_size(Vec2 size) {
    // own_rect solved for size_delta: 1000 wanted in a stretched parent of 1024 gives -24. It
    // holds for the parent's present size; with stretched anchors a later resize changes the
    // result.
    size_delta = size - mul(parent_rect(game_object()).size, anchor_max - anchor_min);
}

Affine2 RectTransform::to_canvas() const {
    const auto p = placement_of(game_object());
    return p ? p->to_canvas : Affine2{};
}

std::array<Vec2, 4> RectTransform::canvas_corners() const {
    const auto p = placement_of(game_object());
    const Affine2 m = p ? p->to_canvas : Affine2{};
    const Rect r = p ? p->rect : rect();
    // Bottom left, top left, top right, bottom right, as seen in the object's own frame.
    return {m.apply(r.min), m.apply({r.min.x, r.max().y}), m.apply(r.max()), m.apply({r.max().x, r.min.y})};
}

Rect RectTransform::canvas_bounds() const {
    const auto corners = canvas_corners();
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo, hi - lo};
}

std::optional<Vec2> RectTransform::normalized_point(Vec2 canvas_point) const {
    const auto p = placement_of(game_object());
    const Affine2 m = p ? p->to_canvas : Affine2{};
    const Rect r = p ? p->rect : rect();
    const auto inverse = m.inverse();
    // A flattened map or an empty rectangle has no normalized point, so the hit tests answer
    // false.
    if (!inverse || r.size.x == 0 || r.size.y == 0) return std::nullopt;
    const Vec2 local = inverse->apply(canvas_point) - r.min;
    return Vec2{local.x / r.size.x, local.y / r.size.y};
}

bool RectTransform::contains_canvas_point(Vec2 canvas_point) const {
    const auto n = normalized_point(canvas_point);
    // Tested in the object's own frame, so a rotated rectangle is hit by its true shape and not by
    // its bounds.
    return n && n->x >= 0 && n->x <= 1 && n->y >= 0 && n->y <= 1;
}

bool RectTransform::contains_screen_point(Vec2 pixels) const {
    const Canvas* c = canvas();
    return c && contains_canvas_point(c->screen_to_canvas(pixels));
}

Canvas* RectTransform::canvas() const { return game_object().get_component_in_parents<Canvas>(); }

}  // namespace engine
