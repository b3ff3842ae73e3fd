#pragma once
// Wheel: a ray-cast wheel on an object below the car's Vehicle and body. The object's
// position is the top of the suspension travel; in each physics tick of the vehicle the
// wheel casts a ray down the car's up axis, pushes the body up with its spring and damper,
// and grips the road along and across the tire.
//
// Drive: a DriveForce link on the wheel's object, if any, gives the torque at the axle in
// N·m (the gearbox has applied its ratios); the wheel writes back its own spin as the
// link's feedback_rpm. The wheel starts from a standstill with any torque above 0, so a
// motor whose torque curve is 0 at 0 rpm never starts the car: torque curves must be above
// 0 at 0 rpm.
//
// Grip model: per tick the tire takes the impulse that would make it roll without slip
// along the wheel and stop sliding across it, limited by grip × load (a friction circle).
// The wheels of a car share this in a few rounds, alternating their order, so that no
// wheel's turn pulls the car to one side. Brakes hold a stopped wheel locked while they are
// strong enough. This is stable at 50 Hz and does not creep at rest.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace vehicle {

class DriveForce;
class Vehicle;

class Wheel final : public engine::Component {
public:
    static constexpr std::string_view class_name = "Wheel";
    static void describe(engine::ClassBuilder<Wheel>& c);

    // While the switch it points to is false, no wheel tests its ground contact: each
    // reports no contact and pushes nothing (null: always on). The game binds it to its
    // race-running flag.
    static inline const bool* ground_contact_switch = nullptr;

    // Scene fields.
    float radius = 0.35f;              // m
    float suspension_distance = 0.2f;  // m of travel below the mount point
    float spring = 35000;              // N/m
    float damper = 4500;               // N per m/s of compression speed
    float wheel_mass = 20;             // kg; spin inertia = mass × radius² / 2
    float forward_grip = 1.2f;         // friction coefficient along the wheel
    float side_grip = 1.2f;            // friction coefficient across the wheel
    float brake_torque = 2500;         // N·m at full brake
    float hand_brake_torque = 0;       // N·m at full hand brake (usually the rear wheels)
    float max_steer_angle = 0;         // degrees at full steering; 0: not steered
    // Optional object below this one that shows the wheel: placed along the suspension,
    // turned by the steering and spun, where a renderer draws the world (it shows the wheel
    // and holds nothing physical).
    engine::Ref<engine::GameObject> visual;
    engine::LayerMask ground_mask = engine::all_layers;

    // State after the last physics tick.
    bool grounded() const { return grounded_; }
    const engine::RaycastHit& contact() const { return contact_; }
    float compression() const { return compression_; }  // m, 0 = fully extended
    float load() const { return load_; }                // N pressing the tire on the road
    float spin() const { return spin_; }                // rad/s, positive rolls forwards
    float rpm() const;
    float steer_angle() const { return steer_angle_; }  // degrees
    float forward_slip() const { return forward_slip_; }  // tire surface speed − road speed, m/s
    float side_slip() const { return side_slip_; }        // sideways sliding speed, m/s
    bool driven() const { return drive_ != nullptr; }

protected:
    void on_start() override;

private:
    friend class Vehicle;
    // The vehicle's physics tick: every wheel touches down (ray, spring, drive and brake on
    // the spin), the tires take rounds of grip, then every wheel finishes (brake, feedback).
    void touch_down(float dt);
    void grip();
    void finish(float dt);
    engine::Vec3 road_velocity() const;  // of the contact point, relative to the road (once touched down)
    void pose_visual(float dt);

    struct Grip {
        engine::Vec3 along, across;
        float m_along = 0, m_across = 0;          // effective masses at the contact
        float limit_along = 0, limit_across = 0;  // friction impulse budgets
        float brake_left = 0;                     // brake angular impulse not used on the spin
        float j_along = 0, j_across = 0;          // impulses given so far this tick
        bool locked = false;
        // Fixed for the tick, worked out once at touch-down for every round of grip.
        float inertia = 0;       // of the wheel about its axle
        float roll_divisor = 0;  // of rolling without slip: r² / inertia + 1 / m_along
        engine::Rigidbody* ground = nullptr;  // the body under the tire, if the road is one
        engine::Rigidbody::Point on_body, on_ground;  // the contact point on each
    };

    engine::Rigidbody* body_ = nullptr;
    Vehicle* vehicle_ = nullptr;
    DriveForce* drive_ = nullptr;
    bool grounded_ = false;
    engine::RaycastHit contact_;
    float compression_ = 0;
    float load_ = 0;
    float spin_ = 0;
    float spin_angle_ = 0;  // degrees, for the visual
    float steer_angle_ = 0;
    float forward_slip_ = 0;
    float side_slip_ = 0;
    Grip grip_;
};

}  // namespace vehicle
