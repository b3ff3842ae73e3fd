/*
 * Keeps the Bullet world in line with the Rigidbody and Collider components. Registering a
 * component only creates a record; the shapes are built later by sync_structure, which compares
 * each collider's fields, scale and owning body with what its shape was last built from. Changed
 * shapes are rebuilt first, then the bodies they left or joined. Solid colliders of a body become
 * children of its compound, while static colliders and triggers get collision objects of their
 * own. Records and Bullet objects refer to each other by raw pointer, so a shape must leave its
 * compound, and an object the Bullet world, before either is freed.
 */
#include "engine/physics/physics_world.h"

#include "engine/log/log.h"

#include <algorithm>
#include <cmath>

// Structure: which colliders make up which body, and the Bullet objects behind them.
// Every pass walks bodies and shapes in order of arrival, so that two identical runs do
// identical work.

namespace engine {

namespace {

// Bullet treats mass 0 as immovable, so a dynamic body must stay above it.
constexpr float min_mass = 1e-3f;

// A negative scale would give a box negative extents: size 2 at scale -3 must come out as 6.
btVector3 abs_bt(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

Pose world_pose(const GameObject& object) {
    return {object.transform().position(), object.transform().rotation()};
}

// Multiplies the local scales up the parent chain, axis by axis: (2, 1, 1) under (3, 1, 1) gives
// (6, 1, 1). Rotations between the levels are left out, so skew from a rotated, unevenly scaled
// parent is not represented.
Vec3 lossy_scale(const GameObject& object) {
    Vec3 s = object.transform().local_scale;
    for (const GameObject* p = object.parent(); p; p = p->parent()) s = scale(s, p->transform().local_scale);
    return s;
}

btTransform to_bt(const Pose& pose) { return btTransform(to_bt(pose.rotation), to_bt(pose.position)); }

// The body's Bullet frame sits at its centre of mass.
static btTransform com_frame(const Pose& object_pose, Vec3 com_offset) {
    return btTransform(to_bt(object_pose.rotation), to_bt(object_pose.position + object_pose.rotation * com_offset));
}

// Undoes com_frame. With no rotation and an offset of (0, 1, 0), a body at height 5 belongs to an
// object at height 4. Both directions must use the same offset, or the object would drift a little
// each step.
Pose body_pose_to_object(const btTransform& body, Vec3 com_offset) {
    const Quat rotation = normalized(from_bt(body.getRotation()));
    return {from_bt(body.getOrigin()) - rotation * com_offset, rotation};
}

static Vec3 com_offset(const Rigidbody::Body& b) {
    return scale(b.center_of_mass, lossy_scale(b.owner->game_object()));
}

// A race holds two manifolds at most (the scenarios and the level bench): Bullet's pools, zeroed
// at every start, stay small; past a pool Bullet takes the heap with the same results.
btDefaultCollisionConstructionInfo PhysicsWorld::pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 32;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 32;
    return info;
}

PhysicsWorld::PhysicsWorld(World& w) : world(w) {
    dynamics.setGravity({0, -9.81f, 0});
    // Bullet then refreshes the bounding boxes of active objects only, so code that moves an
    // object calls updateSingleAabb itself.
    dynamics.setForceUpdateAllAabbs(false);
    // Room for a race's worth of candidates, hits and entries, so that the first fast
    // sweep or trigger entry of a run does not allocate in its tick.
    constexpr std::size_t room = 64;
    scratch.ray_candidates.reserve(room);
    scratch.sweep_candidates.reserve(room);
    scratch.swept_hits.reserve(room);
    scratch.swept_pairs.reserve(room);
    scratch.overlapping.reserve(room);
    scratch.in_contact.reserve(room);
    scratch.found.reserve(room);
    scratch.touches.reserve(room);
    scratch.entries.reserve(room);
    scratch.listeners.reserve(room);
    trigger_pairs.reserve(room);
    contact_pairs.reserve(room);
}

// Members are destroyed in reverse order, so the records go before `dynamics`; whatever is still
// in the Bullet world has to be taken out here. An expired token means the component is already
// gone and its owner pointer must not be followed.
PhysicsWorld::~PhysicsWorld() {
    for (auto& s : shapes) {
        if (s->object && s->object->getBroadphaseHandle()) dynamics.removeCollisionObject(s->object.get());
        if (!s->alive.expired()) {
            s->owner->shape_ = nullptr;
            s->owner->physics_ = nullptr;
        }
    }
    for (auto& b : bodies) {
        if (b->rb->isInWorld()) dynamics.removeRigidBody(b->rb.get());
        if (!b->alive.expired()) {
            b->owner->body_ = nullptr;
            b->owner->physics_ = nullptr;
        }
    }
}

// ---- registration ----

void PhysicsWorld::add(Rigidbody& r) {
    // The body starts with an empty compound and outside the Bullet world. Its parts_dirty flag
    // starts out true, so the next sync_structure fills the compound and adds the body.
    auto b = std::make_unique<Rigidbody::Body>();
    b->owner = &r;
    b->alive = r.alive_token();
    b->id = next_id++;
    b->shape = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(r.mass, min_mass), nullptr, b->shape.get());
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(b.get());
    b->rb->setUserIndex(kind_body);
    // push_bodies gives each body its own gravity and drag, so Bullet's world gravity and damping
    // are turned off.
    b->rb->setFlags(b->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->rb->setDamping(0, 0);
    b->rb->setSleepingThresholds(0, 0);
    b->written = world_pose(r.game_object());
    // The offset comes from the component because the record's own center_of_mass is not filled in
    // until rebuild_body.
    b->rb->setWorldTransform(com_frame(b->written, scale(r.center_of_mass, lossy_scale(r.game_object()))));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    // A body starts from rest each time it joins the simulation.
    r.velocity_ = {};
    r.angular_velocity_ = {};
    b->previous = b->rb->getWorldTransform();
    r.body_ = b.get();
    r.physics_ = this;
    bodies.push_back(std::move(b));
    structure_dirty = true;
}

void PhysicsWorld::remove(Rigidbody& r) {
    Rigidbody::Body* b = r.body_;
    if (!b) return;
    if (b->rb->isInWorld()) dynamics.removeRigidBody(b->rb.get());
    // The colliders outlive the body. Marking them unbuilt makes the next sync_structure attach
    // them to a body further up, or give the solid ones static objects.
    for (auto& s : shapes)
        if (s->body == b) {
            s->body = nullptr;
            s->built = false;
        }
    r.velocity_ = {};
    r.angular_velocity_ = {};
    r.body_ = nullptr;
    r.physics_ = nullptr;
    std::erase_if(bodies, [b](const auto& p) { return p.get() == b; });
    structure_dirty = true;
}

void PhysicsWorld::add(Collider& c) {
    auto s = std::make_unique<Collider::Shape>();
    s->owner = &c;
    s->alive = c.alive_token();
    s->id = next_id++;
    c.shape_ = s.get();
    c.physics_ = this;
    shapes.push_back(std::move(s));
    structure_dirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    Collider::Shape* s = c.shape_;
    if (!s) return;
    if (s->object && s->object->getBroadphaseHandle()) dynamics.removeCollisionObject(s->object.get());
    Rigidbody::Body* body = s->body;
    s->body = nullptr;
    // Ids are not reused, so a pair left behind would name a collider that can no longer be looked
    // up.
    forget_pairs(s->id);
    c.shape_ = nullptr;
    c.physics_ = nullptr;
    // The body's compound may still point at this shape: rebuild it without before freeing.
    if (body) {
        std::erase(body->parts, &c);
        std::erase(body->triggers, &c);
        if (body->rb->isInWorld()) dynamics.removeRigidBody(body->rb.get());
        body->shape = std::make_unique<btCompoundShape>();
        body->rb->setCollisionShape(body->shape.get());
        // Until the next sync_structure the body stays out of the Bullet world; its remaining
        // parts are put back then.
        body->parts_dirty = true;
    }
    std::erase_if(shapes, [s](const auto& p) { return p.get() == s; });
    structure_dirty = true;
}

void PhysicsWorld::forget_pairs(std::uint64_t id) {
    std::erase_if(trigger_pairs, [id](const Pair& p) { return p.first == id || p.second == id; });
    std::erase_if(contact_pairs, [id](const Pair& p) { return p.first == id || p.second == id; });
}

// Shapes are kept in order of arrival, which is the order of their ids.
Collider* PhysicsWorld::collider_by_id(std::uint64_t id) const {
    // Ids have gaps, because bodies draw from the same counter and shapes get erased. With shapes
    // 2, 4 and 7, a search for 5 stops at 7, and the equality check turns that into null.
    auto it = std::lower_bound(shapes.begin(), shapes.end(), id, [](const auto& s, std::uint64_t v) { return s->id < v; });
    return it != shapes.end() && (*it)->id == id ? (*it)->owner : nullptr;
}

// For a body, the child index selects the part, relying on parts having the same order as the
// compound's children. Without a usable index the answer is clear only if the body has a single
// part; otherwise it is null.
Collider* PhysicsWorld::collider_of(const btCollisionObject* object, int child_index) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kind_shape) return static_cast<Collider::Shape*>(object->getUserPointer())->owner;
    if (object->getUserIndex() != kind_body) return nullptr;
    const auto* b = static_cast<const Rigidbody::Body*>(object->getUserPointer());
    if (child_index >= 0 && child_index < static_cast<int>(b->parts.size())) return b->parts[child_index];
    return b->parts.size() == 1 ? b->parts.front() : nullptr;
}

// ---- structure ----

namespace {

struct ShapeParams {
    bool trigger = false;
    Vec3 center, size, scale;
};

// Collects the values in the form that Shape remembers them, so that sync_structure can compare
// the two. A plane's two-dimensional size lies along x and z: (4, 6) becomes (4, 0, 6).
ShapeParams params_of(const Collider& c) {
    ShapeParams p;
    p.trigger = c.is_trigger;
    p.center = c.center;
    p.scale = lossy_scale(c.game_object());
    if (auto* box = component_as<BoxCollider>(&c)) p.size = box->size;
    if (auto* plane = component_as<PlaneCollider>(&c)) p.size = {plane->size.x, 0, plane->size.y};
    return p;
}

// The nearest simulated body at or above the collider's object.
Rigidbody::Body* owning_body(const Collider& c) {
    // A Rigidbody without a Bullet body, or one about to be destroyed, is passed over in favour of
    // the next one up. Null means that the collider stands on its own.
    for (const GameObject* o = &c.game_object(); o; o = o->parent())
        for (const auto& component : o->components())
            if (auto* r = component_as<Rigidbody>(component.get()); r && !r->destroy_requested() && r->body())
                return r->body();
    return nullptr;
}

// The shape's offset from its object's origin, in the object's rotated frame.
Vec3 shape_offset(const Collider& c, const Collider::Shape& s) {
    Vec3 offset = scale(s.center, s.scale);
    // A plane is built as a box; lowering it by half its depth puts the top face on the plane
    // itself. The depth is left unscaled here and in rebuild_shape, and the two must agree.
    if (component_as<PlaneCollider>(&c)) offset += Vec3{0, -PlaneCollider::depth / 2, 0};
    return offset;
}

btTransform collider_world(const Collider& c, const Collider::Shape& s) {
    const Pose pose = world_pose(c.game_object());
    return btTransform(to_bt(pose.rotation), to_bt(pose.position + pose.rotation * shape_offset(c, s)));
}

}  // namespace

void PhysicsWorld::rebuild_shape(Collider::Shape& s) {
    Collider& c = *s.owner;
    // Torn down from the outside in: the object points at the shape, and a mesh shape points at
    // its vertex array.
    if (s.object && s.object->getBroadphaseHandle()) dynamics.removeCollisionObject(s.object.get());
    s.object.reset();
    s.shape.reset();
    s.mesh.reset();
    const ShapeParams p = params_of(c);
    s.trigger = p.trigger;
    s.center = p.center;
    s.size = p.size;
    s.scale = p.scale;
    // Set before anything can fail, so a bad collider is not built again every step, only once
    // sync_structure finds a change.
    s.built = true;
    s.part = -1;

    // A failed collider is left without shape or object, which the other passes test for and skip.
    // The error is logged once, until a build succeeds.
    auto fail = [&](const std::string& why) {
        if (!s.reported_error) engine::log::error("{}: {}: {}", path_of(c.game_object()), c.info().name, why);
        s.reported_error = true;
    };
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        s.shape = std::make_unique<btBoxShape>(abs_bt(scale(box->size, p.scale)) * 0.5f);
    } else if (auto* plane = dynamic_cast<PlaneCollider*>(&c)) {
        const Vec3 extents{plane->size.x * p.scale.x, PlaneCollider::depth, plane->size.y * p.scale.z};
        s.shape = std::make_unique<btBoxShape>(abs_bt(extents) * 0.5f);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        if (s.body && !s.trigger) return fail("a mesh collider cannot be part of a rigid body (static only)");
        if (mesh->triangles.empty() || mesh->triangles.size() % 3 != 0)
            return fail("triangles must list three vertex indices per triangle, found " +
                        std::to_string(mesh->triangles.size()) + " indices");
        // Bullet does not check these indices when it reads the vertices. Since there is at least
        // one index, passing this loop also proves that the vertex list is not empty, which
        // front() below needs.
        for (int index : mesh->triangles)
            if (index < 0 || index >= static_cast<int>(mesh->vertices.size()))
                return fail("triangle vertex index " + std::to_string(index) + " is outside the " +
                            std::to_string(mesh->vertices.size()) + " vertices");
        // Bullet keeps pointers into these two vectors instead of copying them, so they live in
        // the record and must not change while the mesh exists. 36 indices make 12 triangles.
        s.mesh_vertices.clear();
        for (Vec3 v : mesh->vertices) s.mesh_vertices.push_back(to_bt(scale(v, p.scale)));
        s.mesh_indices = mesh->triangles;
        s.mesh = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s.mesh_indices.size() / 3), s.mesh_indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(s.mesh_vertices.size()), s.mesh_vertices.front().m_floats,
            static_cast<int>(sizeof(btVector3)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
    } else {
        return fail("unknown collider kind");
    }
    s.reported_error = false;

    // Solid parts of a body live in its compound; everything else is an object of its own.
    if (s.body && !s.trigger) return;
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    // Records are held by unique_ptr, so this address stays valid when the vector of shapes grows.
    s.object->setUserPointer(&s);
    s.object->setUserIndex(kind_shape);
    if (s.trigger) s.object->setCollisionFlags(s.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s.written = world_pose(c.game_object());
    s.object->setWorldTransform(collider_world(c, s));
    if (s.trigger)
        dynamics.addCollisionObject(s.object.get(), trigger_group, 0);
    else
        dynamics.addCollisionObject(s.object.get(), static_group, body_group);
}

// The transform is read from the owner again, so `pose` must be the owner's current world pose.
void PhysicsWorld::place_static(Collider::Shape& s, const Pose& pose) {
    s.written = pose;
    s.object->setWorldTransform(collider_world(*s.owner, s));
    dynamics.updateSingleAabb(s.object.get());
}

namespace {

btVector3 inertia_of(btCompoundShape& shape, float mass) {
    btVector3 inertia(0, 0, 0);
    if (shape.getNumChildShapes() > 0)
        shape.calculateLocalInertia(mass, inertia);
    else
        inertia.setValue(mass / 6, mass / 6, mass / 6);  // a unit cube, so torques still turn it
    return inertia;
}

float body_mass(Rigidbody::Body& b) {
    const float m = b.mass;
    // NaN fails the first test and infinity the second. Only the returned value is corrected: for
    // mass -5 Bullet gets 0.001 while b.mass stays -5, so push_bodies sees no change at the next
    // step.
    if (m >= min_mass && std::isfinite(m)) return m;
    if (!b.reported_bad_mass)
        engine::log::error("{}: Rigidbody mass must be a number above 0, found {}; using {}",
                           path_of(b.owner->game_object()), m, min_mass);
    b.reported_bad_mass = true;
    return min_mass;
}

}  // namespace

// Reads b.kinematic, b.mass and the compound, so these must be up to date before the call.
void apply_mass(Rigidbody::Body& b) {
    btRigidBody& rb = *b.rb;
    if (b.kinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const float mass = body_mass(b);
        rb.setMassProps(mass, inertia_of(*b.shape, mass));
    }
    rb.updateInertiaTensor();
}

void PhysicsWorld::rebuild_body(Rigidbody::Body& b) {
    btRigidBody& rb = *b.rb;
    if (rb.isInWorld()) dynamics.removeRigidBody(&rb);
    b.shape = std::make_unique<btCompoundShape>();
    b.parts.clear();
    b.triggers.clear();
    b.center_of_mass = b.owner->center_of_mass;
    b.mass = b.owner->mass;
    b.kinematic = b.owner->is_kinematic;
    const Pose pose = world_pose(b.owner->game_object());
    // com_offset reads b.center_of_mass, so the fields above have to be copied from the owner
    // first.
    const btTransform frame = com_frame(pose, com_offset(b));
    const btTransform to_local = frame.inverse();

    for (auto& s : shapes) {
        if (s->body != &b || !s->shape) continue;
        // Offsets are measured from the centre of mass, not the object's origin. Without scale or
        // rotation, a centre of mass at (0, 1, 0) puts a collider at the origin at (0, -1, 0).
        s->local = to_local * collider_world(*s->owner, *s);
        if (s->trigger) {
            b.triggers.push_back(s->owner);
            continue;
        }
        // The child count before adding is the new child's index, which keeps `part`, the compound
        // and `parts` in step. Triggers and failed shapes take no index.
        s->part = b.shape->getNumChildShapes();
        b.shape->addChildShape(s->local, s->shape.get());
        b.parts.push_back(s->owner);
    }
    rb.setCollisionShape(b.shape.get());
    // Comes after the children are added, since the inertia is computed from the filled compound.
    apply_mass(b);
    rb.setWorldTransform(frame);
    rb.setInterpolationWorldTransform(frame);
    b.written = pose;
    dynamics.addRigidBody(&rb, body_group, body_group | static_group);
    // Dynamic bodies are kept from falling asleep, so they are simulated in every step.
    if (!b.kinematic) rb.forceActivationState(DISABLE_DEACTIVATION);
    b.parts_dirty = false;
    for (auto& s : shapes)
        if (s->body == &b && s->object) {
            s->object->setWorldTransform(frame * s->local);
            dynamics.updateSingleAabb(s->object.get());
        }
}

void PhysicsWorld::sync_structure() {
    for (auto& sp : shapes) {
        Collider::Shape& s = *sp;
        Rigidbody::Body* want = owning_body(*s.owner);
        const ShapeParams p = params_of(*s.owner);
        const bool changed = !s.built || want != s.body || p.trigger != s.trigger || !(p.center == s.center) ||
                             !(p.size == s.size) || !(p.scale == s.scale);
        if (!changed) continue;
        // Both the old and the new body lose their compound; if they are the same, the second
        // round does no harm. Their unchanged shapes stay built and are added again by
        // rebuild_body.
        for (Rigidbody::Body* b : {s.body, want}) {
            if (!b) continue;
            // Empty the compound first: it may point at the shape about to be replaced.
            if (b->rb->isInWorld()) dynamics.removeRigidBody(b->rb.get());
            b->shape = std::make_unique<btCompoundShape>();
            b->rb->setCollisionShape(b->shape.get());
            b->parts.clear();
            b->parts_dirty = true;
        }
        s.body = want;
        rebuild_shape(s);
    }
    // Runs after all the shapes, so a body with several changed parts is rebuilt once. A new
    // centre of mass also forces a rebuild, because every part's offset is measured from it.
    for (auto& b : bodies)
        if (b->parts_dirty || !(b->owner->center_of_mass == b->center_of_mass)) rebuild_body(*b);
    structure_dirty = false;
}

// ---- bodies ----

void PhysicsWorld::set_kinematic(Rigidbody::Body& b, bool kinematic) {
    if (b.kinematic == kinematic) return;
    btRigidBody& rb = *b.rb;
    const bool in_world = rb.isInWorld();
    // Bullet sorts bodies into moving and unmoving when they are added, so the switch is made
    // while the body is outside the world.
    if (in_world) dynamics.removeRigidBody(&rb);
    b.kinematic = kinematic;
    apply_mass(b);
    // Frozen where it is, released from rest: no jump either way.
    b.owner->transform().clear_stepped();
    rb.setLinearVelocity({0, 0, 0});
    rb.setAngularVelocity({0, 0, 0});
    rb.clearForces();
    const Pose pose = world_pose(b.owner->game_object());
    const btTransform frame = com_frame(pose, com_offset(b));
    rb.setWorldTransform(frame);
    rb.setInterpolationWorldTransform(frame);
    // Matches the object's pose, so push_bodies does not take the switch for a script's move.
    b.written = pose;
    if (in_world) {
        dynamics.addRigidBody(&rb, body_group, body_group | static_group);
        if (!kinematic) rb.forceActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsWorld::teleport(Rigidbody::Body& b, const Pose& pose) {
    const btTransform frame = com_frame(pose, com_offset(b));
    b.rb->setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
    // setting both keeps a jump from counting as speed. A dynamic body's velocity is left as it
    // was.
    b.rb->setInterpolationWorldTransform(frame);
    b.written = pose;
    if (b.rb->isInWorld()) dynamics.updateSingleAabb(b.rb.get());
    for (auto& s : shapes)
        if (s->body == &b && s->object) {
            s->object->setWorldTransform(frame * s->local);
            dynamics.updateSingleAabb(s->object.get());
        }
}

}  // namespace engine
