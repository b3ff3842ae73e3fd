#pragma once
// Vehicle: the car as the drivers see it. Drivers (the player's input, the follow driver)
// set the inputs; the wheels, drivetrain and motor read them; everyone reads the state.
// Sits on the car's root object beside its Rigidbody; the wheels are Wheel components on
// objects below it, run by the vehicle's physics tick (the DriveForce torques it reads are
// those the drivetrain wrote in its last physics tick).

#include "engine/core/component.h"
#include "engine/math/vec.h"

#include <vector>

namespace engine {
class Rigidbody;
}

namespace vehicle {

class Wheel;

class Vehicle final : public engine::Component {
public:
    static constexpr std::string_view class_name = "Vehicle";
    static void describe(engine::ClassBuilder<Vehicle>& c);

    // Inputs.
    float accel_input = 0;   // 0 to 1 (negative reverses where allowed)
    float brake_input = 0;   // 0 to 1
    float steer_input = 0;   // -1 left to 1 right
    float ebrake_input = 0;  // hand brake, 0 or 1
    bool boost_input = false;

    // Settings.
    bool brake_is_reverse = true;   // a held brake at a standstill reverses
    float reverse_speed = 1;        // m/s: below this forward speed a held brake starts reversing
    float burnout_speed = 3;        // m/s: burnouts fade out up to this forward speed
    float boost_reserve = 1;        // 0 to 1, burnt while boosting
    float boost_burn_rate = 0.25f;  // reserve per second

    // State. Directions and speeds are read live from the body; the rest is updated in
    // every physics tick.
    engine::Vec3 forward_dir() const;
    engine::Vec3 right_dir() const;
    engine::Vec3 velocity() const;
    float forward_speed() const;  // signed local-z component of the velocity, m/s
    float speed() const;          // magnitude of the velocity, m/s
    int grounded_wheels() const;  // wheels touching the ground after their last tick
    // Reversing: the brake drives the car backwards (the motor reads it as its accelerator)
    // and stops acting as a brake.
    bool reversing() const { return reversing_; }
    // Accelerator and brake held together at low speed: the driven wheels spin in place,
    // 0 to 1. The brake then holds only the wheels without drive.
    float burnout() const { return burnout_; }

    // The motor base burns the reserve while it boosts.
    void burn_boost(float seconds);

    static constexpr int grip_rounds = 4;  // rounds in which the tires share the grip each tick

    engine::Rigidbody* body() const { return body_; }
    const std::vector<Wheel*>& wheels() const { return wheels_; }

protected:
    void on_start() override;
    void on_physics() override;

private:
    engine::Rigidbody* body_ = nullptr;
    std::vector<Wheel*> wheels_;
    std::vector<Wheel*> running_;  // this tick's active wheels
    bool reversing_ = false;
    float burnout_ = 0;
};

}  // namespace vehicle
