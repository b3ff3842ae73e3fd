/*
 * Swaps cameras around one run of the overlay: activation turns the parent's camera off, and
 * AnimEnd turns it on again and deactivates the overlay.
 */
#include "game/race_ui/boost_anim.h"

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace game {

void Boost_Anim::describe(engine::ClassBuilder<Boost_Anim>& c) {
    c.field("ParentCamera", &Boost_Anim::ParentCamera)
        .field("_animator", &Boost_Anim::_animator)
        .method("AnimEnd", &Boost_Anim::AnimEnd);
}

void Boost_Anim::on_activate() {
    // AnimEnd leaves the speed at 0, so without this a second showing would stay frozen and not
    // reach its last event.
    if (_animator)
        _animator->speed = 1;
    else
        engine::log::error("Boost_Anim on '{}': _animator is not set", engine::path_of(game_object()));
    set_parent_camera(false);
}

void Boost_Anim::AnimEnd() {
    if (_animator) _animator->speed = 0;
    set_parent_camera(true);
    game_object().set_active(false);
}

void Boost_Anim::set_parent_camera(bool enabled) {
    engine::Camera* camera = ParentCamera ? ParentCamera->get_component<engine::Camera>() : nullptr;
    if (!camera) {
        engine::log::error("Boost_Anim on '{}': ParentCamera holds no Camera", engine::path_of(game_object()));
        return;
    }
    camera->set_enabled(enabled);
}

}  // namespace game
