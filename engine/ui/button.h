#pragma once
// Button: a touch target with a click binding and press/release bindings. A click is a
// press and a release on the same button; it fires only while the button takes input:
// interactable, its object active, and no canvas group above it switched off.
//
// The pointer reaches a button through a touch-target image on its object or below it
// (UiInput); the automation runner calls click/press/release directly.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"
#include "engine/math/vec.h"
#include "engine/ui/image.h"

namespace engine {

class Button : public Component {
public:
    static constexpr std::string_view class_name = "Button";
    static void describe(ClassBuilder<Button>& c) {
        c.field("interactable", &Button::interactable)
            .field("target_graphic", &Button::target_graphic)
            .field("on_click", &Button::on_click)
            .field("on_press", &Button::on_press)
            .field("on_release", &Button::on_release);
    }

    bool interactable = true;
    // The image that shows the button's state; the image on its own object when unset.
    Ref<Image> target_graphic;
    CustomEvents on_click;
    CustomEvents on_press;
    CustomEvents on_release;

    // What a finger does. Each returns false when the button does not take input now
    // (release: when it was not pressed).
    bool click();
    bool press();
    // The finger leaves the button elsewhere: release bindings only.
    bool release();
    // The finger leaves over the button: release bindings, then the click.
    bool release_over();
    bool pressed() const { return pressed_; }
    bool accepts_input() const;

    // Whether a point in screen pixels lies on the target graphic (or, without one, on the
    // button's own rectangle).
    bool contains_screen_point(Vec2 pixels) const;

protected:
    void on_create() override;
    void on_deactivate() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace engine
