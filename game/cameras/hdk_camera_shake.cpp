/*
 * Displaces the object by a random local offset each late frame while `shake` is above zero, and
 * holds it at `originalPosition` otherwise. `Shake` only sets the amplitude; `on_late_frame` does
 * the moving and the decay.
 */
#include "game/cameras/hdk_camera_shake.h"

#include "engine/core/world.h"
#include "engine/math/random.h"

namespace game {

void HDK_CameraShake::describe(engine::ClassBuilder<HDK_CameraShake>& c) {
    c.field("shakeStrength", &HDK_CameraShake::shakeStrength)
        .field("shake", &HDK_CameraShake::shake)
        .field("originalPosition", &HDK_CameraShake::originalPosition)
        .field("cam", &HDK_CameraShake::cam)
        .field("continousShake", &HDK_CameraShake::continousShake)
        .field("continousShakeValue", &HDK_CameraShake::continousShakeValue)
        .field("decreaseFactor", &HDK_CameraShake::decreaseFactor)
        .method("Shake", &HDK_CameraShake::Shake);
}

void HDK_CameraShake::Shake(float value) {
    shakeStrength = value;
    shake = value;
}

void HDK_CameraShake::on_create() { cam = get_component<engine::Camera>(); }

void HDK_CameraShake::on_late_frame() {
    engine::Transform& own = transform();
    if (shake > 0) {
        // Built on the rest position, not the current one, so offsets cannot add up to a drift.
        own.local_position = originalPosition + engine::default_random().inside_unit_sphere() * shake;
        shake -= world().time().frame_delta * decreaseFactor;
    } else {
        // Clears the negative remainder the last subtraction can leave.
        shake = 0;
        own.local_position = originalPosition;
    }
}

}  // namespace game
