#pragma once
// Which way a slider or scroll bar grows along its rectangle.

#include "engine/math/vec.h"

#include <array>
#include <string_view>
#include <utility>

namespace engine {

class RectTransform;

enum class SlideDirection { left_to_right, right_to_left, bottom_to_top, top_to_bottom };
constexpr std::array<std::pair<SlideDirection, std::string_view>, 4> enum_entries(SlideDirection) {
    return {{{SlideDirection::left_to_right, "left_to_right"},
             {SlideDirection::right_to_left, "right_to_left"},
             {SlideDirection::bottom_to_top, "bottom_to_top"},
             {SlideDirection::top_to_bottom, "top_to_bottom"}}};
}

// How far along the direction a point lies, from (0, 0) bottom left to (1, 1) top right
// across the rectangle: 0 at the start, 1 at the end.
float along(SlideDirection direction, Vec2 normalized_point);

// Sets the anchors of `rt` along the direction to span `from`..`to` (0..1 from the start),
// leaving the other axis alone.
void span_along(RectTransform& rt, SlideDirection direction, float from, float to);

}  // namespace engine
