/*
 * Converts between the content's place behind the viewport and a 0..1 position per axis, measuring
 * both rectangles afresh in canvas units on each call. Drags and scroll bar changes both go
 * through set_normalized_position, so clamping, moving and reporting happen in one place.
 * last_position_ holds the position last recorded, and the pushed values let the late frame tick
 * tell a bar that someone else moved from one it set itself.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

#include <cmath>
#include <optional>

namespace engine {

namespace {

struct Extents {
    Rect view;
    Rect content;

    // How far the content can move along an axis (0 or less: it cannot).
    float range(int axis) const {
        return axis == 0 ? content.size.x - view.size.x : content.size.y - view.size.y;
    }
};

std::optional<Extents> extents(const ScrollRect& s) {
    if (!s.content) return std::nullopt;
    const RectTransform* view = s.viewport ? s.viewport.get() : s.get_component<RectTransform>();
    if (!view) return std::nullopt;
    return Extents{view->canvas_bounds(), s.content->canvas_bounds()};
}

float get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void put(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// Moves a rectangle's object by a distance in canvas units.
void move_by(RectTransform& rt, Vec2 canvas_delta) {
    // The anchored position is measured in the parent's frame, so the canvas distance goes through
    // the inverse of the parent's transform: under a parent scaled by 2, 10 canvas units become 5.
    // Without a parent, a canvas or an inverse the object stays put.
    const GameObject* parent = rt.game_object().parent();
    const auto placement = parent ? placement_of(*parent) : std::nullopt;
    const auto inverse = placement ? placement->to_canvas.inverse() : std::nullopt;
    if (!inverse) return;
    rt.set_anchored_position(rt.anchored_position() + inverse->apply_vector(canvas_delta));
}

}  // namespace

Vec2 ScrollRect::normalized_position() const {
    const auto e = extents(*this);
    if (!e) return {};
    Vec2 position;
    for (int axis = 0; axis < 2; ++axis) {
        const float range = e->range(axis);
        // With the view's left edge at 0, the content's at -50 and a range of 200, x reads 50 /
        // 200 = 0.25.
        if (range > 0) put(position, axis, (get(e->view.min, axis) - get(e->content.min, axis)) / range);
    }
    return position;
}

void ScrollRect::set_normalized_position(Vec2 position) {
    const auto e = extents(*this);
    if (!e) return;
    Vec2 delta;
    for (int axis = 0; axis < 2; ++axis) {
        const float range = e->range(axis);
        // NaN is caught before the clamp and counts as 0, so it cannot reach the anchored
        // position.
        const float wanted = std::isnan(get(position, axis)) ? 0 : clamp01(get(position, axis));
        // The reading formula solved for the content's edge: with the view at 0 and a range of
        // 200, wanted 0.5 puts the edge at -100, so content now at -50 moves by -50.
        if (range > 0) put(delta, axis, get(e->view.min, axis) - wanted * range - get(e->content.min, axis));
    }
    if (delta.x != 0 || delta.y != 0) move_by(*content, delta);
    notify_if_moved();
}

void ScrollRect::drag(Vec2 canvas_delta) {
    if (!horizontal) canvas_delta.x = 0;
    if (!vertical) canvas_delta.y = 0;
    if (const auto e = extents(*this)) {
        // The position falls as the content moves right or up: 50 units right over a range of 200
        // takes 0.25 off x.
        Vec2 position = normalized_position();
        for (int axis = 0; axis < 2; ++axis)
            if (const float range = e->range(axis); range > 0)
                put(position, axis, get(position, axis) - get(canvas_delta, axis) / range);
        set_normalized_position(position);
    }
    on_drag.invoke();
}

void ScrollRect::notify_if_moved() {
    const Vec2 now = normalized_position();
    if (now == last_position_) return;
    last_position_ = now;
    on_value_changed.invoke();
}

void ScrollRect::follow_scrollbar(Scrollbar* bar, float& pushed, int axis) {
    // NaN means the bar has not been given a value yet, so its initial value does not move the
    // content. A bar still at the pushed value was not moved by anyone else.
    if (!bar || std::isnan(pushed) || bar->value() == pushed) return;
    Vec2 position = normalized_position();
    put(position, axis, bar->value());
    set_normalized_position(position);
}

void ScrollRect::on_activate() { last_position_ = normalized_position(); }

void ScrollRect::on_late_frame() {
    // The bars are read before they are written below; the other way round, the content's old
    // position would overwrite a bar that a finger had just moved.
    follow_scrollbar(horizontal_scrollbar.get(), pushed_horizontal_, 0);
    follow_scrollbar(vertical_scrollbar.get(), pushed_vertical_, 1);
    notify_if_moved();
    const auto e = extents(*this);
    if (!e) return;
    const Vec2 position = normalized_position();
    Scrollbar* bars[2] = {horizontal_scrollbar.get(), vertical_scrollbar.get()};
    float* pushed[2] = {&pushed_horizontal_, &pushed_vertical_};
    for (int axis = 0; axis < 2; ++axis) {
        if (!bars[axis]) continue;
        const float range = e->range(axis);
        // The handle's share is the visible part: a view of 100 over content of 300 gives about
        // 0.33, and an axis that cannot scroll gets a full-length handle.
        bars[axis]->set_size(range > 0 ? get(e->view.size, axis) / get(e->content.size, axis) : 1);
        bars[axis]->set_value(get(position, axis));
        *pushed[axis] = bars[axis]->value();
    }
}

}  // namespace engine
