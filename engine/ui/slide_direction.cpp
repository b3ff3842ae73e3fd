/*
 * Maps between a distance from the start of a track and x or y across a rectangle, so sliders and
 * scroll bars need no direction cases of their own. along() reads a point and span_along() writes
 * anchors, using the same mirroring for the reversed directions.
 */
#include "engine/ui/slide_direction.h"

#include "engine/ui/rect_transform.h"

namespace engine {

float along(SlideDirection direction, Vec2 p) {
    switch (direction) {
        case SlideDirection::left_to_right: return p.x;
        case SlideDirection::right_to_left: return 1 - p.x;
        case SlideDirection::bottom_to_top: return p.y;
        case SlideDirection::top_to_bottom: return 1 - p.y;
    }
    // Reached only when the direction holds none of the named values.
    return p.x;
}

void span_along(RectTransform& rt, SlideDirection direction, float from, float to) {
    switch (direction) {
        case SlideDirection::left_to_right: rt.anchor_min.x = from; rt.anchor_max.x = to; break;
        // Mirroring also swaps the two ends, which keeps the minimum anchor below the maximum:
        // 0.2..0.5 from the right becomes 0.5..0.8 from the left.
        case SlideDirection::right_to_left: rt.anchor_min.x = 1 - to; rt.anchor_max.x = 1 - from; break;
        case SlideDirection::bottom_to_top: rt.anchor_min.y = from; rt.anchor_max.y = to; break;
        case SlideDirection::top_to_bottom: rt.anchor_min.y = 1 - to; rt.anchor_max.y = 1 - from; break;
    }
}

}  // namespace engine
