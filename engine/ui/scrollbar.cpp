/*
 * Keeps a value and a handle size, each within 0..1, and lays the handle out from the two. Setters
 * and touches store through unit() and then call show_value(), so the handle's anchors follow each
 * change.
 */
#include "engine/ui/scrollbar.h"

#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace engine {

namespace {

float unit(float v) { return std::isnan(v) ? 0 : clamp01(v); }

}  // namespace

// The size is brought into range first because setting the value lays out the handle, which uses
// both.
void Scrollbar::on_create() {
    size_ = unit(size_);
    set_value_without_notify(value_);
}

void Scrollbar::set_value(float value) {
    const float before = value_;
    set_value_without_notify(value);
    // Compared after clamping, so setting 1.5 on a bar already at 1 fires nothing.
    if (value_ != before) on_value_changed.invoke();
}

void Scrollbar::set_value_without_notify(float value) {
    value_ = unit(value);
    show_value();
}

void Scrollbar::set_size(float size) {
    size_ = unit(size);
    show_value();
}

bool Scrollbar::accepts_input() const {
    return interactable && is_active_and_enabled() && group_interactable(game_object());
}

void Scrollbar::point_at(Vec2 canvas_point) {
    const auto* rt = get_component<RectTransform>();
    if (!rt || !accepts_input()) return;
    const auto p = rt->normalized_point(canvas_point);
    if (!p) return;
    // A handle as long as the track cannot move.
    if (size_ >= 1) return;
    // The handle's start travels over 1 - size, so half the handle is taken off first. With size
    // 0.2, a finger at 0.5 gives 0.4 / 0.8 = 0.5, and one at 0.05 goes below 0 and is clamped to
    // 0.
    set_value((along(direction, *p) - size_ / 2) / (1 - size_));
}

void Scrollbar::show_value() {
    if (!handle_rect) return;
    // Value 0.5 with size 0.2 spans 0.4 to 0.6; value 1 ends the handle exactly at the track's
    // end.
    const float start = value_ * (1 - size_);
    span_along(*handle_rect, direction, start, start + size_);
}

}  // namespace engine
