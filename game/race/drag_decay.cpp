/*
 * Lowers a body's drag by one step per run: with step 0.1, a drag of 0.25 goes to 0.15, 0.05 and
 * 0, and a last run clears the flag.
 */
#include "game/race/drag_decay.h"

#include <algorithm>

namespace game {

engine::Routine drag_decay(engine::Component& script, std::string name, engine::Ref<engine::Rigidbody> body,
                           DragDecay decay, bool* running) {
    if (running) *running = true;
    co_await engine::wait_seconds(decay.interval);
    if (body && body->drag > 0) {
        body->set_drag(std::max(0.0f, body->drag - decay.step));
        script.start_routine(name);
    } else {
        if (running) *running = false;
        script.stop_routine(name);
    }
}

}  // namespace game
