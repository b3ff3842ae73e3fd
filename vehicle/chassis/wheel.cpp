#include "vehicle/chassis/wheel.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/drive_force.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {

constexpr float pi = 3.14159265358979f;
// A kinematic body takes any impulse: a large finite mass keeps the sums finite.
constexpr float max_effective_mass = 1e9f;

float capped_mass(float m) { return std::min(m, max_effective_mass); }

// Moves w towards 0 by up to `by`, never past it.
float toward_zero(float w, float by) { return std::fabs(w) <= by ? 0.0f : w - std::copysign(by, w); }

}  // namespace

void Wheel::describe(engine::ClassBuilder<Wheel>& c) {
    c.field("radius", &Wheel::radius)
        .field("suspension_distance", &Wheel::suspension_distance)
        .field("spring", &Wheel::spring)
        .field("damper", &Wheel::damper)
        .field("wheel_mass", &Wheel::wheel_mass)
        .field("forward_grip", &Wheel::forward_grip)
        .field("side_grip", &Wheel::side_grip)
        .field("brake_torque", &Wheel::brake_torque)
        .field("hand_brake_torque", &Wheel::hand_brake_torque)
        .field("max_steer_angle", &Wheel::max_steer_angle)
        .field("visual", &Wheel::visual);
}

float Wheel::rpm() const { return spin_ * 60 / (2 * pi); }

void Wheel::on_start() {
    body_ = game_object().get_component_in_parents<engine::Rigidbody>();
    vehicle_ = game_object().get_component_in_parents<Vehicle>();
    drive_ = get_component<DriveForce>();
    if (!body_ || !vehicle_)
        engine::log::error("{}: Wheel needs a Vehicle and a Rigidbody on its object or above it", game_object().name());
    if (radius <= 0 || wheel_mass <= 0 || suspension_distance < 0)
        engine::log::error("{}: Wheel needs radius and wheel_mass above 0 and suspension_distance of 0 or more "
                           "(radius {}, wheel_mass {}, suspension_distance {})",
                           game_object().name(), radius, wheel_mass, suspension_distance);
}

engine::Vec3 Wheel::road_velocity() const {
    const engine::Vec3 v = body_->point_velocity(grip_.on_body);
    return grip_.ground ? v - grip_.ground->point_velocity(grip_.on_ground) : v;
}

void Wheel::touch_down(float dt) {
    using engine::Vec3;
    grounded_ = false;
    grip_ = {};
    if (!body_ || !vehicle_ || radius <= 0 || wheel_mass <= 0 || suspension_distance < 0) return;
    const Vec3 up = body_->transform().up();
    const Vec3 mount = transform().position();
    const float inertia = 0.5f * wheel_mass * radius * radius;

    steer_angle_ = std::clamp(vehicle_->steer_input, -1.0f, 1.0f) * max_steer_angle;
    const float drive_torque = drive_ ? drive_->torque : 0.0f;
    // While reversing the brake pedal drives; in a burnout it holds only the wheels without drive.
    float brake = vehicle_->reversing() ? 0.0f : std::clamp(vehicle_->brake_input, 0.0f, 1.0f);
    if (drive_) brake *= 1 - vehicle_->burnout();
    const float hand = std::clamp(vehicle_->ebrake_input, 0.0f, 1.0f);
    const float brake_capacity = brake * std::max(0.0f, brake_torque) + hand * std::max(0.0f, hand_brake_torque);

    if (!ground_contact_switch || *ground_contact_switch) {
        if (auto* physics = world().service<engine::PhysicsSystem>()) {
            engine::RayQuery query;
            query.max_distance = suspension_distance + radius;
            query.mask = ground_mask;
            query.ignore = body_;
            grounded_ = physics->raycast(mount, -up, contact_, query);
        }
    }

    // Spin: the drive, then the brake towards a stop, keeping what the brake has left.
    float w = spin_ + drive_torque * dt / inertia;
    float brake_left = brake_capacity * dt;  // angular impulse
    if (std::fabs(w) * inertia <= brake_left) {
        brake_left -= std::fabs(w) * inertia;
        w = 0;
    } else {
        w -= std::copysign(brake_left / inertia, w);
        brake_left = 0;
    }
    spin_ = w;
    grip_.brake_left = brake_left;
    if (!grounded_) {
        compression_ = load_ = forward_slip_ = side_slip_ = 0;
        return;
    }

    // Suspension: spring on the compression, damper on how fast the mount closes on the road.
    compression_ = std::max(0.0f, suspension_distance + radius - contact_.distance);
    engine::Rigidbody* ground = contact_.collider ? contact_.collider->attached_rigidbody() : nullptr;
    grip_.ground = ground;
    grip_.on_body = body_->point_at(contact_.point);
    if (ground) grip_.on_ground = ground->point_at(contact_.point);
    Vec3 mount_velocity = body_->point_velocity(mount);
    if (ground) mount_velocity -= ground->point_velocity(grip_.on_ground);
    // The ray shortens as the mount approaches the road surface: only motion along the
    // road's normal counts, so a pitched car running fast does not pump its dampers.
    const float facing = std::max(0.1f, engine::dot(up, contact_.normal));
    const float closing = -engine::dot(mount_velocity, contact_.normal) / facing;
    load_ = std::max(0.0f, spring * compression_ + damper * closing);
    body_->add_force_at_position(up * load_, contact_.point, engine::ForceMode::Force);

    // The tire's frame on the road and its budgets.
    const Vec3 n = contact_.normal;
    const Vec3 heading = engine::angle_axis(steer_angle_, up) * body_->transform().forward();
    grip_.along = engine::normalized(heading - n * engine::dot(heading, n));
    grip_.across = engine::cross(n, grip_.along);
    grip_.m_along = capped_mass(body_->effective_mass(contact_.point, grip_.along));
    grip_.m_across = capped_mass(body_->effective_mass(contact_.point, grip_.across));
    grip_.limit_along = std::max(0.0f, forward_grip) * load_ * dt;
    grip_.limit_across = std::max(0.0f, side_grip) * load_ * dt;
    // A stopped wheel whose brake can hold it stays locked: the road must stop the car at
    // the tire.
    const float v_along = engine::dot(road_velocity(), grip_.along);
    const float hold = std::clamp(-v_along * grip_.m_along, -grip_.limit_along, grip_.limit_along);
    grip_.locked = w == 0 && brake_left > 0 && std::fabs(hold) * radius <= brake_left;
    grip_.inertia = inertia;
    grip_.roll_divisor = radius * radius / inertia + 1 / grip_.m_along;
}

void Wheel::grip() {
    if (!grounded_) return;
    const float inertia = grip_.inertia;
    const engine::Vec3 v = road_velocity();
    const float v_along = engine::dot(v, grip_.along);
    const float v_across = engine::dot(v, grip_.across);
    // Along: roll without slip (a locked wheel cannot turn, so the body takes it all).
    const float d_along = grip_.locked ? -v_along * grip_.m_along
                                       : (spin_ * radius - v_along) / grip_.roll_divisor;
    // Across: stop the sideways slide.
    const float d_across = -v_across * grip_.m_across;
    float j_along = std::clamp(grip_.j_along + d_along, -grip_.limit_along, grip_.limit_along);
    float j_across = std::clamp(grip_.j_across + d_across, -grip_.limit_across, grip_.limit_across);
    // Both share one friction budget.
    if (grip_.limit_along > 0 && grip_.limit_across > 0) {
        const float a = j_along / grip_.limit_along, b = j_across / grip_.limit_across;
        // Well inside the circle (each is within ±1) its exact radius is not needed.
        if (a * a + b * b > 0.99f) {
            const float use = std::hypot(a, b);
            if (use > 1) {
                j_along /= use;
                j_across /= use;
            }
        }
    }
    const float given_along = j_along - grip_.j_along;
    const float given_across = j_across - grip_.j_across;
    grip_.j_along = j_along;
    grip_.j_across = j_across;
    if (!grip_.locked) spin_ -= given_along * radius / inertia;
    body_->add_impulse_at(grip_.along * given_along + grip_.across * given_across, grip_.on_body);
}

void Wheel::finish(float dt) {
    if (grounded_) {
        const float inertia = grip_.inertia;
        spin_ = grip_.locked ? 0.0f : toward_zero(spin_, grip_.brake_left / inertia);
        const engine::Vec3 v = road_velocity();
        forward_slip_ = spin_ * radius - engine::dot(v, grip_.along);
        side_slip_ = engine::dot(v, grip_.across);
    }
    if (drive_) drive_->feedback_rpm = rpm();
    pose_visual(dt);
}

void Wheel::pose_visual(float dt) {
    spin_angle_ = std::fmod(spin_angle_ + spin_ * dt * 180 / pi, 360.0f);
    engine::GameObject* shown = visual.get();
    if (!shown || !world().drawn()) return;
    const float drop = grounded_ ? contact_.distance - radius : suspension_distance;
    shown->transform().local_position = {0, -drop, 0};
    shown->transform().local_rotation = engine::angle_axis(steer_angle_, engine::Vec3::up()) *
                                        engine::angle_axis(spin_angle_, engine::Vec3::right());
}

}  // namespace vehicle
