/*
 * Stores a value after constraining it and shows it through the anchors of the fill and the
 * handle. Touches become a fraction of the track, then a value in the range, and end in the same
 * setter that code uses.
 */
#include "engine/ui/slider.h"

#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::constrain(float value) const {
    // The limits may be given in either order; a minimum above the maximum makes the slider run
    // downwards.
    const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    float v = std::isnan(value) ? lo : clamp(value, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

void Slider::set_value(float value) {
    const float before = value_;
    set_value_without_notify(value);
    if (value_ != before) on_value_changed.invoke();
}

void Slider::set_value_without_notify(float value) {
    value_ = constrain(value);
    show_value();
}

float Slider::normalized_value() const {
    // Equal limits would divide by zero. With a minimum of 10 and a maximum of 0, value 10 reads 0
    // and value 0 reads 1.
    return min_value == max_value ? 0 : (value_ - min_value) / (max_value - min_value);
}

void Slider::set_normalized_value(float t) { set_value(lerp(min_value, max_value, t)); }

bool Slider::accepts_input() const {
    return interactable && is_active_and_enabled() && group_interactable(game_object());
}

void Slider::point_at(Vec2 canvas_point) {
    const auto* rt = get_component<RectTransform>();
    if (!rt || !accepts_input()) return;
    // On a whole-number slider from 0 to 10, a finger at 0.37 gives 3.7, which is stored as 4.
    if (const auto p = rt->normalized_point(canvas_point)) set_normalized_value(along(direction, *p));
}

void Slider::show_value() {
    const float t = normalized_value();
    if (fill_rect) span_along(*fill_rect, direction, 0, t);
    // Both anchors meet at the value, so the handle's length along the track comes from its
    // size_delta alone.
    if (handle_rect) span_along(*handle_rect, direction, t, t);
}

}  // namespace engine
