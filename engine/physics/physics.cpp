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
        if (auto* r = dynamic_cast<Rigidbody*>(c); r && !r->body())
            impl_->add(*r);
        else if (auto* col = dynamic_cast<Collider*>(c); col && !col->shape())
            impl_->add(*col);
    }
}

PhysicsSystem::~PhysicsSystem() {
    world_.remove_system(this);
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
    dynamics.stepSimulation(dt, 0, dt);
    stop_fast_bodies();
    write_back();
    follow_bodies();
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
            rb.setGravity(r.use_gravity ? gravity : btVector3(0, 0, 0));
            const float linear = std::max(0.0f, 1 - std::max(0.0f, r.drag) * dt);
            const float angular = std::max(0.0f, 1 - std::max(0.0f, r.angular_drag) * dt);
            rb.setLinearVelocity(rb.getLinearVelocity() * linear);
            rb.setAngularVelocity(rb.getAngularVelocity() * angular);
        }
        b.previous = rb.getWorldTransform();
        b.previous_velocity = rb.getLinearVelocity();
        b.previous_angular = rb.getAngularVelocity();
    }
    for (auto& s : shapes) {
        if (s->body || !s->object) continue;
        const Pose pose = world_pose(s->owner->game_object());
        if (!(pose == s->written)) place_static(*s, pose);
    }
}

// Bullet sweeps only convex bodies, and every body here is a compound: a body whose part
// moved more than half its thinnest extent in one step has that part's corners traced along
// their paths, and stops where the first corner meets a solid collider, losing its speed
// into that surface. Exact against boxes and meshes (roads, walls); an edge meeting the
// middle of a face is not caught.
void PhysicsWorld::stop_fast_bodies() {
    for (auto& bp : bodies) {
        Rigidbody::Body& b = *bp;
        if (b.kinematic) continue;
        btRigidBody& rb = *b.rb;
        const btTransform from = b.previous;
        const btTransform to = rb.getWorldTransform();
        const float moved = (to.getOrigin() - from.getOrigin()).length();
        float first = 1;
        Vec3 normal;
        for (auto& s : shapes) {
            if (s->body != &b || s->trigger) continue;
            auto* box = dynamic_cast<btBoxShape*>(s->shape.get());
            if (!box) continue;
            const btVector3 h = box->getHalfExtentsWithMargin();
            if (moved <= 0.5f * std::min({h.x(), h.y(), h.z()})) continue;
            for (int corner = 0; corner < 8; ++corner) {
                const btVector3 local((corner & 1) ? h.x() : -h.x(), (corner & 2) ? h.y() : -h.y(),
                                      (corner & 4) ? h.z() : -h.z());
                const Vec3 a = from_bt(from * s->local * local), z = from_bt(to * s->local * local);
                const float length = distance(a, z);
                RaycastHit hit;
                RayQuery query{length, all_layers, false, b.owner};
                if (length <= 0 || !system->raycast(a, z - a, hit, query)) continue;
                if (hit.distance / length < first) {
                    first = hit.distance / length;
                    normal = hit.normal;
                }
            }
        }
        if (first >= 1) continue;
        const btTransform stopped(from.getRotation().slerp(to.getRotation(), first),
                                  from.getOrigin().lerp(to.getOrigin(), first));
        rb.setWorldTransform(stopped);
        rb.setInterpolationWorldTransform(stopped);
        const btVector3 v = rb.getLinearVelocity();
        const float into = v.dot(to_bt(normal));
        if (into < 0) rb.setLinearVelocity(v - to_bt(normal) * into);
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
    }
}

void PhysicsWorld::follow_bodies() {
    for (auto& s : shapes) {
        if (!s->body || !s->object) continue;
        s->object->setWorldTransform(s->body->rb->getWorldTransform() * s->local);
        dynamics.updateSingleAabb(s->object.get());
    }
}

}  // namespace engine
