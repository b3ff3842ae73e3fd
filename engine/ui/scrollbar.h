#pragma once
// Scrollbar: a position 0..1 along a track and the handle's share of the track (size 0..1).
// A finger on the track puts the handle's middle under it. on_value_changed fires only
// when the value actually changes. A scroll view keeps its scroll bars and its content in
// step (ScrollRect).

#include "engine/core/component.h"
#include "engine/core/custom_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slide_direction.h"

namespace engine {

class Scrollbar : public Component {
public:
    static constexpr std::string_view class_name = "Scrollbar";
    static void describe(ClassBuilder<Scrollbar>& c) {
        c.field("interactable", &Scrollbar::interactable)
            .field("direction", &Scrollbar::direction)
            .field("value", &Scrollbar::value_)
            .field("size", &Scrollbar::size_)
            .field("handle_rect", &Scrollbar::handle_rect)
            .field("on_value_changed", &Scrollbar::on_value_changed);
    }

    bool interactable = true;
    SlideDirection direction = SlideDirection::left_to_right;
    Ref<RectTransform> handle_rect;  // anchored over its share of the track
    CustomEvents on_value_changed;

    float value() const { return value_; }
    void set_value(float value);
    void set_value_without_notify(float value);
    float size() const { return size_; }
    void set_size(float size);

    bool accepts_input() const;
    // A finger at this canvas point moves the handle's middle under it.
    void point_at(Vec2 canvas_point);

protected:
    void on_create() override;

private:
    void show_value();

    float value_ = 0;
    float size_ = 0.2f;
};

}  // namespace engine
