#pragma once
// ScrollRect: a scroll view. The content rectangle moves behind the viewport (its own
// rectangle unless another is given) along the allowed axes; a finger drags it and it stays
// inside its range (no overshoot, no coasting). Normalized position: x 0 shows the content's
// left edge and 1 its right edge; y 0 its bottom and 1 its top. An axis along which the
// content is no larger than the viewport does not scroll and reads 0.
//
// Scroll bars follow the content, and the content follows a scroll bar that someone else
// moved (code or a finger); they are brought into step in the late frame tick.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"
#include "engine/math/vec.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

#include <limits>

namespace engine {

class ScrollRect : public Component {
public:
    static constexpr std::string_view class_name = "ScrollRect";
    static void describe(ClassBuilder<ScrollRect>& c) {
        c.field("content", &ScrollRect::content)
            .field("viewport", &ScrollRect::viewport)
            .field("horizontal", &ScrollRect::horizontal)
            .field("vertical", &ScrollRect::vertical)
            .field("horizontal_scrollbar", &ScrollRect::horizontal_scrollbar)
            .field("vertical_scrollbar", &ScrollRect::vertical_scrollbar)
            .field("on_value_changed", &ScrollRect::on_value_changed)
            .field("on_drag", &ScrollRect::on_drag);
    }

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    Ref<Scrollbar> horizontal_scrollbar;
    Ref<Scrollbar> vertical_scrollbar;
    CustomEvents on_value_changed;  // the normalized position changed
    CustomEvents on_drag;           // a finger moved the content

    Vec2 normalized_position() const;
    // Moves the content; each axis is clamped to 0..1 and left alone where it cannot scroll.
    void set_normalized_position(Vec2 position);
    // A finger moved by this many canvas units.
    void drag(Vec2 canvas_delta);

protected:
    // Moves made while inactive are not reported: each activation starts from where it is.
    void on_activate() override;
    void on_late_frame() override;

private:
    void notify_if_moved();
    void follow_scrollbar(Scrollbar* bar, float& pushed, int axis);

    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();
    Vec2 last_position_;
    float pushed_horizontal_ = unset;  // the value last given to each scroll bar
    float pushed_vertical_ = unset;
};

}  // namespace engine
