/*
 * Gives scripts one interface to a body that may or may not be simulated. While body_ is set,
 * reads and changes go straight to Bullet's rigid body, and a kinematic one drops velocity and
 * force changes. While it is null, the same calls work on the stored velocities with simple
 * formulas. Activation hands the component to the world's physics system if there is one;
 * deactivation and destruction take it out again.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

#include <limits>

namespace engine {

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angular_drag", &Rigidbody::angular_drag)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("center_of_mass", &Rigidbody::center_of_mass);
}

Rigidbody::~Rigidbody() {
    if (physics_) physics_->remove(*this);
}

void Rigidbody::on_activate() {
    if (auto* system = world().service<PhysicsSystem>()) system->impl().add(*this);
}

void Rigidbody::on_deactivate() {
    if (physics_) physics_->remove(*this);
}

Vec3 Rigidbody::velocity() const { return body_ ? from_bt(body_->rb->getLinearVelocity()) : velocity_; }

void Rigidbody::set_velocity(Vec3 v) {
    if (!body_) {
        velocity_ = v;
    } else if (!body_->kinematic) {
        body_->rb->setLinearVelocity(to_bt(v));
    }
}

Vec3 Rigidbody::angular_velocity() const {
    return body_ ? from_bt(body_->rb->getAngularVelocity()) : angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (!body_) {
        angular_velocity_ = w;
    } else if (!body_->kinematic) {
        body_->rb->setAngularVelocity(to_bt(w));
    }
}

void Rigidbody::set_kinematic(bool kinematic) {
    is_kinematic = kinematic;
    // The field alone would wait for the next physics step; this switches a simulated body now.
    if (body_) physics_->set_kinematic(*body_, kinematic);
}

namespace {

bool at_once(ForceMode mode) { return mode == ForceMode::Impulse || mode == ForceMode::VelocityChange; }
bool mass_free(ForceMode mode) { return mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange; }

}  // namespace

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    // Bullet takes forces and impulses, so the modes that ignore mass are scaled by it here and
    // the later division cancels it.
    const Vec3 f = mass_free(mode) ? force * mass : force;
    if (!body_) {
        // A lasting force counts for one fixed step. An impulse of 6 on a mass of 2 adds 3 to the
        // velocity; a mass of 0 or less divides by 1 instead.
        velocity_ += (at_once(mode) ? f : f * Time::fixed_step) / (mass > 0 ? mass : 1);
        return;
    }
    if (body_->kinematic) return;
    if (at_once(mode))
        body_->rb->applyCentralImpulse(to_bt(f));
    else
        body_->rb->applyCentralForce(to_bt(f));
}

void Rigidbody::add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode) {
    if (!body_) {
        // Without a body the point is ignored, so the push causes no spin.
        add_force(force, mode);
        return;
    }
    if (body_->kinematic) return;
    btRigidBody& rb = *body_->rb;
    const btVector3 f = to_bt(mass_free(mode) ? force * mass : force);
    // Bullet wants the point as a world-space offset from the centre of mass, not as a position.
    const btVector3 arm = to_bt(world_point) - rb.getCenterOfMassPosition();
    if (at_once(mode))
        rb.applyImpulse(f, arm);
    else
        rb.applyForce(f, arm);
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
    if (!body_) {
        // Without a simulation the body turns as a unit cube of its mass would.
        const Vec3 change = at_once(mode) ? torque : torque * Time::fixed_step;
        // A unit cube's inertia is mass / 6, hence the factor: a torque impulse of 2 on a mass of
        // 3 adds 2 × 6 / 3 = 4 radians per second.
        angular_velocity_ += mass_free(mode) ? change : change * (6 / (mass > 0 ? mass : 1));
        return;
    }
    if (body_->kinematic) return;
    btRigidBody& rb = *body_->rb;
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(to_bt(torque)); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(to_bt(torque)); break;
        case ForceMode::Acceleration:
            // Setting the velocity directly keeps the inertia out of it; one step's worth is
            // added.
            rb.setAngularVelocity(rb.getAngularVelocity() + to_bt(torque * Time::fixed_step));
            break;
        case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + to_bt(torque)); break;
    }
}

Vec3 Rigidbody::point_velocity(Vec3 world_point) const {
    // The turning part is the cross product with the offset: spin (0, 2, 0) at offset (3, 0, 0)
    // adds (0, 0, -6).
    if (!body_) return velocity_ + cross(angular_velocity_, world_point - world_center_of_mass());
    const btRigidBody& rb = *body_->rb;
    return from_bt(rb.getVelocityInLocalPoint(to_bt(world_point) - rb.getCenterOfMassPosition()));
}

Rigidbody::Point Rigidbody::point_at(Vec3 world_point) const {
    // The arm stays zero here, and the calls that take a Point do not read it while there is no
    // body. Such a Point must not be kept until the body is simulated.
    if (!body_) return {world_point, {}};
    return {world_point, from_bt(to_bt(world_point) - body_->rb->getCenterOfMassPosition())};
}

Vec3 Rigidbody::point_velocity(const Point& p) const {
    if (!body_) return point_velocity(p.world);
    return from_bt(body_->rb->getVelocityInLocalPoint(to_bt(p.arm)));
}

void Rigidbody::add_impulse_at(Vec3 impulse, const Point& p) {
    if (!body_) {
        add_force(impulse, ForceMode::Impulse);
        return;
    }
    if (!body_->kinematic) body_->rb->applyImpulse(to_bt(impulse), to_bt(p.arm));
}

Vec3 Rigidbody::world_center_of_mass() const {
    if (body_) return from_bt(body_->rb->getCenterOfMassPosition());
    return transform().transform_point(center_of_mass);
}

float Rigidbody::effective_mass(Vec3 world_point, Vec3 direction) const {
    if (!body_) return mass;
    if (body_->kinematic) return std::numeric_limits<float>::infinity();
    // Bullet returns the inverse mass plus a term for the turning. For a mass of 2 and a turning
    // term of 0.5 that is 0.5 + 0.5, so the effective mass is 1. The direction is normalised so
    // that its length does not matter.
    const float denominator = body_->rb->computeImpulseDenominator(to_bt(world_point), to_bt(normalized(direction)));
    return denominator > 0 ? 1 / denominator : std::numeric_limits<float>::infinity();
}

void Rigidbody::move_to(Vec3 position, Quat rotation) {
    transform().set_rotation(rotation);
    transform().set_position(position);
    // The transform must be set first, because the pose passed to the teleport is read back from
    // the object.
    if (body_) physics_->teleport(*body_, world_pose(game_object()));
}

}  // namespace engine
