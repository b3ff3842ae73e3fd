#include "game/cameras/camera_321.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/fx/random_lerp.h"

namespace game {

void Camera_321::describe(engine::ClassBuilder<Camera_321>& c) {
    c.field("mainCamera", &Camera_321::mainCamera)
        .field("secondWaitTime", &Camera_321::secondWaitTime)
        .routine("_wait", &Camera_321::_wait);
}

void Camera_321::on_start() {
    if (!mainCamera)
        engine::log::error("Camera_321 on '{}': mainCamera is not set", engine::path_of(game_object()));
    start_routine("_wait");
}

engine::Routine Camera_321::_wait() {
    co_await engine::wait_seconds(0.5f);
    game_object().set_parent(nullptr, true);
    co_await engine::wait_seconds(secondWaitTime);
    if (mainCamera) mainCamera->set_active(true);
    game_object().set_active(false);  // stops this routine once it returns
    // Looked up after the detach: only a RandomLerp on this object itself is left to find.
    if (RandomLerp* lerp = game_object().get_component_in_parents<RandomLerp>()) lerp->startLerp();
}

}  // namespace game
