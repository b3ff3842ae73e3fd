#pragma once
// Slider: a value between a minimum and a maximum, set by code or by a finger along its
// rectangle. The value is always kept inside the range (and whole when asked);
// on_value_changed fires only when a change actually changes it. A fill rectangle and a
// handle, when given, are anchored to show the value.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slide_direction.h"

namespace engine {

class Slider : public Component {
public:
    static constexpr std::string_view class_name = "Slider";
    static void describe(ClassBuilder<Slider>& c) {
        c.field("interactable", &Slider::interactable)
            .field("direction", &Slider::direction)
            .field("min_value", &Slider::min_value)
            .field("max_value", &Slider::max_value)
            .field("whole_numbers", &Slider::whole_numbers)
            .field("value", &Slider::value_)
            .field("fill_rect", &Slider::fill_rect)
            .field("handle_rect", &Slider::handle_rect)
            .field("on_value_changed", &Slider::on_value_changed);
    }

    bool interactable = true;
    SlideDirection direction = SlideDirection::left_to_right;
    // A new range or rounding applies from the next value set.
    float min_value = 0;
    float max_value = 1;
    bool whole_numbers = false;
    Ref<RectTransform> fill_rect;    // stretched from the start to the value
    Ref<RectTransform> handle_rect;  // centred on the value
    CustomEvents on_value_changed;

    float value() const { return value_; }
    void set_value(float value);
    void set_value_without_notify(float value);
    // 0 at the minimum, 1 at the maximum (0 when they are equal).
    float normalized_value() const;
    void set_normalized_value(float t);

    bool accepts_input() const;
    // A finger at this canvas point sets the value under it.
    void point_at(Vec2 canvas_point);

protected:
    // A value that a scene file wrote is brought into range silently.
    void on_create() override { set_value_without_notify(value_); }

private:
    float constrain(float value) const;
    void show_value();

    float value_ = 0;
};

}  // namespace engine
