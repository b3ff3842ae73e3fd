/*
 * Damps yaw by editing the body's angular velocity on each physics step, using the steering, wheel
 * contact and body of the Vehicle found in on_start. The roll-over test needs only the transform.
 */
#include "vehicle/chassis/driving_assist.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/vehicle.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

void DrivingAssist::describe(engine::ClassBuilder<DrivingAssist>& c) {
    c.field("roll_over_dot", &DrivingAssist::roll_over_dot)
        .field("straight_yaw_damping", &DrivingAssist::straight_yaw_damping);
}

void DrivingAssist::on_start() {
    vehicle_ = get_component<Vehicle>();
    if (!vehicle_) engine::log::error("{}: DrivingAssist needs a Vehicle on the same object", game_object().name());
}

bool DrivingAssist::rolled_over() const {
    return engine::dot(transform().up(), engine::Vec3::up()) < roll_over_dot;
}

void DrivingAssist::on_physics() {
    if (!vehicle_ || !vehicle_->body() || vehicle_->body()->is_kinematic) return;
    if (std::fabs(vehicle_->steer_input) > 0.01f || vehicle_->grounded_wheels() == 0) return;
    engine::Rigidbody& body = *vehicle_->body();
    const engine::Vec3 up = transform().up();
    const engine::Vec3 w = body.angular_velocity();
    const float yaw = engine::dot(w, up);
    // At 8 per second and a step of 0.02 s this takes 0.16 of the yaw. The cap at 1 keeps a long
    // step from turning the spin around.
    const float take = std::min(1.0f, straight_yaw_damping * world().time().delta());
    // Only the part of the spin about the car's own up axis is reduced; pitch and roll stay.
    body.set_angular_velocity(w - up * (yaw * take));
}

}  // namespace vehicle
