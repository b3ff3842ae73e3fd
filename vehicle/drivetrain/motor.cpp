#include "vehicle/drivetrain/motor.h"

#include "engine/audio/audio_source.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "vehicle/chassis/vehicle.h"

namespace vehicle {

bool Motor::on_opponent() const {
    const engine::GameObject* parent = game_object().parent();
    return parent && parent->compare_tag("AI");
}

void Motor::on_start() {
    vehicle_ = game_object().get_component_in_parents<Vehicle>();
    if (!vehicle_)
        engine::log::error("{} on '{}': no Vehicle on its object or an ancestor", info().name,
                           engine::path_of(game_object()));
}

void Motor::on_physics() {
    Vehicle* v = vehicle();
    const bool held = v && v->boost_input;
    if (!held) boost_released_ = true;
    const bool may_boost = held && boost_released_ && v->boost_reserve > 0 && engine_on && health > 0 &&
                           (v->accel_input > 0 || v->forward_speed() > 0);
    // Stopping while the input is still held (reserve empty, engine off) needs a release first;
    // stopping because of a release has had it.
    if (boosting_ && !may_boost && held) boost_released_ = false;
    boosting_ = may_boost;
    if (boosting_) v->burn_boost(engine::Time::fixed_step);
}

void Motor::on_frame() {
    if (engine_sound.present) {
        const float follow = engine::clamp01(world().time().frame_delta * engine_sound.response);
        const float pitch = engine::lerp(engine_sound.min_pitch, engine_sound.max_pitch, engine_pitch);
        engine_sound.pitch = engine::lerp(engine_sound.pitch, pitch, follow);
        engine_sound.volume = engine::lerp(engine_sound.volume, 0.3f + 0.7f * engine_pitch, follow);
        // The audible engine: a source on the motor's own object, when the car has one.
        if (auto* source = get_component<engine::AudioSource>()) {
            source->pitch = engine_sound.pitch;
            source->volume = engine_sound.volume;
        }
    }
    // The opponent's particles flash on its gear changes instead (the engine model does that).
    if (!on_opponent())
        for (const auto& particles : boost_particles)
            if (particles) particles->set_active(boosting_);
}

}  // namespace vehicle
