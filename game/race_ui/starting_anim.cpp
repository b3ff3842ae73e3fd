/*
 * Copies the spawner's position and Euler angles onto the cut-scene rig at each activation,
 * leaving the rig's scale alone.
 */
#include "game/race_ui/starting_anim.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "vehicle/spawner/vehicle_spawner.h"

namespace game {

void Starting_Anim::describe(engine::ClassBuilder<Starting_Anim>& c) {
    c.field("CutScene", &Starting_Anim::CutScene)
        .field("vehicleSpawner", &Starting_Anim::vehicleSpawner)
        .field("FadePanel", &Starting_Anim::FadePanel);
}

void Starting_Anim::on_activate() {
    // Neither field is marked required, so both are tested here; with both empty the message names
    // only CutScene.
    if (!CutScene || !vehicleSpawner) {
        engine::log::error("Starting_Anim on '{}': {} is not set", engine::path_of(game_object()),
                           CutScene ? "vehicleSpawner" : "CutScene");
        return;
    }
    const engine::Transform& spawn = vehicleSpawner->transform();
    engine::Transform& rig = CutScene->transform();
    rig.set_position(spawn.position());
    rig.set_euler_angles(spawn.euler_angles());
}

}  // namespace game
