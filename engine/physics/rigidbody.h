#pragma once
// Rigidbody: a simulated body on its object. The physics system moves the object's
// transform after each step; scripts read and set velocities and add forces.
//
// Without a PhysicsSystem in the world the body is plain data: velocities are kept and
// forces change them, but nothing moves.

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

struct PhysicsWorld;

enum class ForceMode {
    Force,           // mass × distance / s², acting through the next step
    Acceleration,    // distance / s², acting through the next step, mass ignored
    Impulse,         // mass × distance / s, at once
    VelocityChange,  // distance / s, at once, mass ignored
};

class Rigidbody final : public Component {
public:
    static constexpr std::string_view class_name = "Rigidbody";
    static void describe(ClassBuilder<Rigidbody>& c);
    ~Rigidbody() override;

    // Scene fields; changes take effect at the next physics step.
    float mass = 1;  // kg, above 0
    // Linear drag: each step the velocity is multiplied by max(0, 1 − drag × step); 0 to at
    // least 19 is valid, higher drag slows harder and never reverses the motion.
    float drag = 0;
    float angular_drag = 0.05f;  // the same rule for the angular velocity
    bool use_gravity = true;
    bool is_kinematic = false;  // held where its transform says; released with no jump
    Vec3 center_of_mass;        // local; (0, 0, 0) is the object's origin

    // Velocities are world space; the angular one in radians per second.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);
    // Freezing stops the body where it is; releasing lets it go from rest.
    void set_kinematic(bool kinematic);
    void set_drag(float d) { drag = d; }

    // Forces and accelerations act through the next step; impulses and velocity changes at
    // once, so a point velocity read right after includes them (an angular acceleration
    // also acts at once). Kinematic bodies ignore them all.
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Velocity of a world point moving with the body.
    Vec3 point_velocity(Vec3 world_point) const;
    // A point on the body for a run of velocity reads and impulses within one physics tick
    // (only the velocities change in between): its offset from the centre of mass is worked
    // out once. The results are exactly those of point_velocity and of
    // add_force_at_position(..., ForceMode::Impulse) at the same point.
    struct Point {
        Vec3 world;
        Vec3 arm;  // from the centre of mass
    };
    Point point_at(Vec3 world_point) const;
    Vec3 point_velocity(const Point& p) const;
    void add_impulse_at(Vec3 impulse, const Point& p);
    Vec3 world_center_of_mass() const;
    // The mass an impulse along `direction` at `world_point` meets: below `mass` where the
    // impulse also turns the body. Infinite for a kinematic body.
    float effective_mass(Vec3 world_point, Vec3 direction) const;
    // Moves the body (and its object) at once, as a teleport; velocities are kept.
    void move_to(Vec3 position, Quat rotation);

    struct Body;  // the physics system's side; null while not simulated
    Body* body() const { return body_; }

protected:
    void on_activate() override;
    void on_deactivate() override;

private:
    friend struct PhysicsWorld;
    Body* body_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    // Kept while not simulated.
    Vec3 velocity_;
    Vec3 angular_velocity_;
};

}  // namespace engine
