/*
 * Ties a world to its Bullet simulation and runs the fixed step. Each tick first brings the Bullet
 * side up to date, then pushes object poses, mass, gravity and drag into it, steps it once, and
 * copies the poses of dynamic bodies back to their objects. The `written` pose links the two
 * directions: an object whose pose differs from it at the next push was moved by something other
 * than the simulation, so its body or static shape is moved to match.
 */
#include "engine/physics/physics.h"

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

PhysicsSystem::PhysicsSystem(World& world) : world_(world), impl_(std::make_unique<PhysicsWorld>(world)) {
    impl_->system = this;
    world_.add_system(this);
    world_.set_service<PhysicsSystem>(this);
    // Bodies and colliders that were live before the system came.
    for (Component* c : world_.components()) {
        if (!c->is_active_and_enabled()) continue;
        // The null checks skip a component that already has its Bullet side, so none is registered
        // twice.
        if (auto* r = dynamic_cast<Rigidbody*>(c); r && !r->body())
            impl_->add(*r);
        else if (auto* col = dynamic_cast<Collider*>(c); col && !col->shape())
            impl_->add(*col);
    }
}

PhysicsSystem::~PhysicsSystem() {
    world_.remove_system(this);
    // The service slot may hold another system by now, so it is cleared only while it still points
    // here.
    if (world_.service<PhysicsSystem>() == this) world_.set_service<PhysicsSystem>(nullptr);
}

PhysicsSystem& physics(World& world) {
    PhysicsSystem* system = world.service<PhysicsSystem>();
    if (!system) {
        engine::log::error("physics: this world has no PhysicsSystem");
        std::abort();
    }
    return *system;
}

void PhysicsSystem::physics_step(World&) {
    impl_->dynamics.setGravity(to_bt(gravity));
    impl_->step(Time::fixed_step);
}

// ---- one step ----

void PhysicsWorld::step(float dt) {
    sync_structure();
    push_bodies(dt);
    // With zero substeps Bullet advances by exactly dt once, without its own time accumulator.
    dynamics.stepSimulation(dt, 0, dt);
    follow_bodies();  // before the sweeps: they meet the triggers that move with bodies where they now are
    sweep_fast_bodies();
    write_back();
    find_entries();
}

void PhysicsWorld::push_bodies(float dt) {
    const btVector3 gravity = dynamics.getGravity();
    for (auto& bp : bodies) {
        Rigidbody::Body& b = *bp;
        Rigidbody& r = *b.owner;
        btRigidBody& rb = *b.rb;
        if (r.is_kinematic != b.kinematic) set_kinematic(b, r.is_kinematic);
        if (r.mass != b.mass) {
            b.mass = r.mass;
            apply_mass(b);
        }
        const Pose pose = world_pose(r.game_object());
        if (b.kinematic) {
            if (!(pose == b.written)) teleport(b, pose);
            rb.setLinearVelocity({0, 0, 0});
            rb.setAngularVelocity({0, 0, 0});
        } else {
            // A script moved the object: the body follows, keeping its velocity.
            if (!(pose == b.written)) teleport(b, pose);
            // Set after the mass, because Bullet stores a body's gravity as a force scaled by its
            // current mass.
            rb.setGravity(r.use_gravity ? gravity : btVector3(0, 0, 0));
            // Drag 0.5 over 0.02 s keeps 0.99 of the speed. Drag 60 would give -0.2, so the clamp
            // stops the body instead of reversing it; negative drag counts as 0.
            const float linear = std::max(0.0f, 1 - std::max(0.0f, r.drag) * dt);
            const float angular = std::max(0.0f, 1 - std::max(0.0f, r.angular_drag) * dt);
            rb.setLinearVelocity(rb.getLinearVelocity() * linear);
            rb.setAngularVelocity(rb.getAngularVelocity() * angular);
        }
        // Recorded after any teleport, so a script's jump does not count as motion made during the
        // step.
        b.previous = rb.getWorldTransform();
        b.local_position_before = r.transform().local_position;
        b.local_rotation_before = r.transform().local_rotation;
        b.previous_velocity = rb.getLinearVelocity();
        b.previous_angular = rb.getAngularVelocity();
    }
    for (auto& s : shapes) {
        if (s->body || !s->object) continue;
        const Pose pose = world_pose(s->owner->game_object());
        if (!(pose == s->written)) place_static(*s, pose);
    }
}

void PhysicsWorld::write_back() {
    for (auto& bp : bodies) {
        Rigidbody::Body& b = *bp;
        if (b.kinematic) continue;
        const Vec3 offset = scale(b.center_of_mass, lossy_scale(b.owner->game_object()));
        const Pose pose = body_pose_to_object(b.rb->getWorldTransform(), offset);
        Transform& t = b.owner->game_object().transform();
        t.set_rotation(pose.rotation);
        t.set_position(pose.position);
        // Read back: a parent's transform may round it, and only a script's move may differ.
        b.written = world_pose(b.owner->game_object());
        // World::step counts this step once the systems have stepped.
        t.set_stepped_from(b.local_position_before, b.local_rotation_before, world.time().physics_steps + 1);
    }
}

void PhysicsWorld::follow_bodies() {
    for (auto& s : shapes) {
        if (!s->body || !s->object) continue;
        // A shape with both a body and an object is a trigger, which Bullet does not carry along
        // with the body.
        s->object->setWorldTransform(s->body->rb->getWorldTransform() * s->local);
        dynamics.updateSingleAabb(s->object.get());
    }
}

}  // namespace engine
