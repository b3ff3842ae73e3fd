/*
 * Carries the panel's openness to 0 or 1 under a signed direction: open() and close() set the
 * direction, on_frame() moves the value, and settle() ends the move.
 */
#include "sdk/tween/panel_tween.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace sdk {

void PanelTween::toggle() {
    if (is_open())
        close();
    else
        open();
}

void PanelTween::open() {
    direction_ = 1;
    game_object().set_active(true);
    // With no duration the value jumps, so settle() finishes within this call.
    if (duration <= 0) openness = 1;
    settle();
}

void PanelTween::close() {
    direction_ = -1;
    if (duration <= 0) openness = 0;
    settle();
}

void PanelTween::on_frame() {
    if (direction_ == 0) return;
    const engine::Time& clock = world().time();
    const float dt = real_time ? clock.real_delta : clock.frame_delta;
    const float step = duration > 0 ? dt / duration : 1;
    // Starts from the present value: closing from 0.6 at duration 0.5 takes 0.3 s.
    openness = engine::clamp01(openness + float(direction_) * step);
    settle();
}

// At the end of a move: rest, and a closed panel goes out of sight.
void PanelTween::settle() {
    if (direction_ > 0 && openness >= 1) {
        openness = 1;
        direction_ = 0;
    } else if (direction_ < 0 && openness <= 0) {
        openness = 0;
        direction_ = 0;
        game_object().set_active(false);
    }
}

}  // namespace sdk
