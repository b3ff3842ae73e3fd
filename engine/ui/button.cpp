#include "engine/ui/button.h"

namespace engine {

bool Button::press() {
    if (!accepts_input()) return false;
    pressed_ = true;
    on_press.invoke();
    return true;
}

bool Button::release() {
    if (!pressed_) return false;
    pressed_ = false;
    on_release.invoke();
    return true;
}

bool Button::click() {
    if (!press()) return false;
    release();
    // Press or release bindings may have switched the button off.
    if (accepts_input()) on_click.invoke();
    return true;
}

}  // namespace engine
