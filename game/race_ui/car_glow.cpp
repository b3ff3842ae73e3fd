#include "game/race_ui/car_glow.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"

namespace game {

void CarGlow::on_start() {
    if (!RaycatOrigin)
        engine::log::error("CarGlow on '{}': RaycatOrigin is not set", engine::path_of(game_object()));
}

void CarGlow::on_physics() {
    // The glow is only seen (a decal, no collider, nothing reads its pose): headless it stays.
    if (!world().drawn() || !RaycatOrigin) return;
    const engine::Vec3 origin = RaycatOrigin->transform().position() + offset;
    if (!engine::physics(world()).raycast(origin, engine::Vec3::down() * 5, hit)) return;
    if (!hit.collider || !hit.collider->game_object().compare_tag("Road")) return;
    engine::Transform& own = transform();
    own.set_position(hit.point + tempOffset);
    own.local_rotation = engine::from_to_rotation(engine::Vec3::up(), hit.normal);
}

}  // namespace game
