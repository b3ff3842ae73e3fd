/*
 * Holds the driver's inputs and, on each physics step, turns them into the reversing and burnout
 * states before running the wheels. The wheels are collected once in on_start, and each step picks
 * the active ones and takes them through touch_down, grip and finish in that order. The speed
 * queries read the rigid body directly and give 0 without one.
 */
#include "vehicle/chassis/vehicle.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/wheel.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

void Vehicle::describe(engine::ClassBuilder<Vehicle>& c) {
    c.field("accel_input", &Vehicle::accel_input)
        .field("brake_input", &Vehicle::brake_input)
        .field("steer_input", &Vehicle::steer_input)
        .field("ebrake_input", &Vehicle::ebrake_input)
        .field("boost_input", &Vehicle::boost_input)
        .field("brake_is_reverse", &Vehicle::brake_is_reverse)
        .field("reverse_speed", &Vehicle::reverse_speed)
        .field("burnout_speed", &Vehicle::burnout_speed)
        .field("boost_reserve", &Vehicle::boost_reserve)
        .field("boost_burn_rate", &Vehicle::boost_burn_rate);
}

void Vehicle::on_start() {
    body_ = get_component<engine::Rigidbody>();
    if (!body_) engine::log::error("{}: Vehicle needs a Rigidbody on the same object", game_object().name());
    wheels_ = game_object().get_components_in_children<Wheel>(true);
    running_.reserve(wheels_.size());
}

engine::Vec3 Vehicle::forward_dir() const { return transform().forward(); }
engine::Vec3 Vehicle::right_dir() const { return transform().right(); }
engine::Vec3 Vehicle::velocity() const { return body_ ? body_->velocity() : engine::Vec3{}; }
// Negative while the car rolls backwards, unlike speed(), which has no sign and includes sideways
// motion.
float Vehicle::forward_speed() const { return engine::dot(velocity(), forward_dir()); }
float Vehicle::speed() const { return engine::length(velocity()); }

int Vehicle::grounded_wheels() const {
    return static_cast<int>(std::count_if(wheels_.begin(), wheels_.end(), [](const Wheel* w) {
        return w->is_active_and_enabled() && w->grounded();
    }));
}

void Vehicle::burn_boost(float seconds) {
    boost_reserve = std::max(0.0f, boost_reserve - boost_burn_rate * seconds);
}

void Vehicle::on_physics() {
    // The clamped values are local copies; the public input fields keep what the driver wrote.
    const float accel = std::clamp(accel_input, -1.0f, 1.0f);
    const float brake = std::clamp(brake_input, 0.0f, 1.0f);
    const float v = forward_speed();
    if (!brake_is_reverse) {
        reversing_ = false;
    } else if (!reversing_) {
        // Entering reverse needs the brake, but staying in it does not: releasing the brake keeps
        // reversing_ set until the accelerator is pressed or v reaches reverse_speed.
        reversing_ = brake > 0 && accel <= 0 && v < reverse_speed;
    } else {
        // Going forwards again, or the driver asks for the accelerator.
        reversing_ = accel <= 0 && v < reverse_speed;
    }
    // Falls from 1 at standstill to 0 at burnout_speed. With burnout_speed 10, v 4, accelerator 1
    // and brake 0.5, burnout_ is 0.5 * 0.6 = 0.3; a burnout_speed of 0 turns it off.
    const float slow = burnout_speed > 0 ? 1 - std::clamp(std::fabs(v) / burnout_speed, 0.0f, 1.0f) : 0.0f;
    burnout_ = reversing_ ? 0.0f : std::min(std::max(accel, 0.0f), brake) * slow;

    // The wheels: all touch down, the tires share the grip in rounds of alternating order
    // (so no wheel's turn pulls the car aside), then each finishes.
    const float dt = world().time().delta();
    std::vector<Wheel*>& running = running_;  // kept between ticks: no allocation per tick
    running.clear();
    for (Wheel* w : wheels_)
        if (w->is_active_and_enabled()) running.push_back(w);
    // A loop of its own, so that each running wheel has touched down before the first one grips.
    for (Wheel* w : running) w->touch_down(dt);
    for (int round = 0; round < grip_rounds; ++round) {
        if (round % 2 == 0)
            for (Wheel* w : running) w->grip();
        else
            for (auto it = running.rbegin(); it != running.rend(); ++it) (*it)->grip();
    }
    for (Wheel* w : running) w->finish(dt);
}

}  // namespace vehicle
