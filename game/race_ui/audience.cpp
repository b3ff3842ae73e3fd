#include "game/race_ui/audience.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "game/race/game_manager.h"

#include <utility>

namespace game {

void Audience::on_activate() {
    engine::Random& random = engine::default_random();
    animator = get_component<engine::Animator>();
    const int idle = random.range(1, idle_count + 1);
    if (animator) {
        animator->set_integer("i", idle);
        // The idle only moves the figure's body, which only a renderer shows: with nothing drawing
        // it waits for the first drawn frame (the draw above keeps the random sequence a window's).
        waiting_idle_ = world().drawn() ? 0 : idle;
        if (waiting_idle_) animator->stop();
    } else {
        engine::log::error("Audience on '{}': no Animator on its object", engine::path_of(game_object()));
    }
    const float s = random.range(0.7f, 0.85f);
    transform().local_scale = {s, s, s};
}

void Audience::on_frame() {
    // Turning is only seen: a spectator has no collider and nothing reads its rotation.
    if (!world().drawn()) return;
    if (waiting_idle_ && animator) animator->set_integer("i", std::exchange(waiting_idle_, 0));
    if (!GameManager::GM || !GameManager::GM->Current_Car) return;
    engine::Transform& own = transform();
    const engine::Vec3 car = GameManager::GM->Current_Car->transform().position();
    const engine::Vec3 here = own.position();
    const engine::Vec3 towards = engine::Vec3{car.x, here.y, car.z} - here;
    if (engine::length_squared(towards) > 0) own.set_rotation(engine::look_rotation(towards, engine::Vec3::up()));
}

}  // namespace game
