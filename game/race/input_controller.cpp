/*
 * Reads the frame's pointer and scroll input and applies both to the pivot, each independently of
 * the other.
 */
#include "game/race/input_controller.h"

#include "engine/core/world.h"

namespace game {

void InputController::on_frame() {
    if (!cameraOrbit) return;
    const engine::Input& input = world().input();
    engine::Transform& orbit = cameraOrbit->transform();
    if (input.pointer_held) {
        engine::Vec3 euler = orbit.euler_angles();
        euler.y += rotateSpeed * input.pointer_delta.x;
        orbit.set_euler_angles(euler);
    }
    // Steps compound: a scroll of 0.1 leaves 90% of the current scale.
    if (input.scroll != 0) orbit.local_scale *= 1 - input.scroll;
}

}  // namespace game
