/*
 * Keeps one pressed flag between press and release and fires the bindings as it changes. A click
 * runs press and then release_over, so it takes the same path as a finger. Pressing needs a button
 * that takes input, while releasing needs only the flag, so a button made non-interactable in
 * mid-press still fires its release bindings.
 */
#include "engine/ui/button.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Button::on_create() {
    if (!target_graphic) target_graphic = get_component<Image>();
}

bool Button::accepts_input() const {
    return interactable && is_active_and_enabled() && group_interactable(game_object());
}

bool Button::press() {
    if (!accepts_input()) return false;
    pressed_ = true;
    on_press.invoke();
    return true;
}

bool Button::release() {
    if (!pressed_) return false;
    // Cleared before the bindings run, so one that calls release again gets false.
    pressed_ = false;
    on_release.invoke();
    return true;
}

bool Button::release_over() {
    if (!release()) return false;
    // Press or release bindings may have switched the button off.
    if (accepts_input()) on_click.invoke();
    return true;
}

bool Button::click() {
    if (!press()) return false;
    release_over();
    return true;
}

bool Button::contains_screen_point(Vec2 pixels) const {
    const GameObject& shape = target_graphic ? target_graphic->game_object() : game_object();
    const auto* rt = shape.get_component<RectTransform>();
    return rt && rt->contains_screen_point(pixels);
}

}  // namespace engine
