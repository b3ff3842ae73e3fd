/*
 * Aims its own object at the target each frame, after a single placement of the orbit object at
 * start. A missing reference is logged at start only, and without a target the rotation stays as
 * it is.
 */
#include "game/cameras/camera_controller.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace game {

void CameraController::on_start() {
    const auto missing = [this](std::string_view what) {
        engine::log::error("CameraController on '{}': {} is not set", engine::path_of(game_object()), what);
    };
    if (!cameraOrbit) missing("cameraOrbit");
    if (!target) missing("target");
    if (cameraOrbit && target) cameraOrbit->transform().set_position(target->transform().position());
}

void CameraController::on_frame() {
    if (!target) return;
    engine::Transform& own = transform();
    own.set_rotation(engine::look_rotation(target->transform().drawn_position() - own.position(), engine::Vec3::up()));
}

}  // namespace game
