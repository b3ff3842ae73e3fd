#pragma once
// Button: a touch target with a click binding and press/release bindings. A click is a
// press and a release on the same button; it fires only while the button is interactable
// and its object active.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"

namespace engine {

class Button : public Component {
public:
    static constexpr std::string_view class_name = "Button";
    static void describe(ClassBuilder<Button>& c) {
        c.field("interactable", &Button::interactable)
            .field("on_click", &Button::on_click)
            .field("on_press", &Button::on_press)
            .field("on_release", &Button::on_release);
    }

    bool interactable = true;
    CustomEvents on_click;
    CustomEvents on_press;
    CustomEvents on_release;

    // What a finger does. Each returns false when the button does not take input now.
    bool click();
    bool press();
    bool release();
    bool pressed() const { return pressed_; }
    bool accepts_input() const { return interactable && is_active_and_enabled(); }

protected:
    void on_deactivate() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace engine
