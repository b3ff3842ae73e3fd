#pragma once
// Inside the physics system (engine/physics only): the Bullet world, the Bullet side of
// bodies and colliders, and the pair sets from which entries are derived.

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat from_bt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct Pose {
    Vec3 position;
    Quat rotation;
    bool operator==(const Pose&) const = default;
};

// Collision groups: bodies meet everything, static colliders meet bodies, triggers take
// part in no Bullet pair (their entries are tested here, exactly).
enum CollisionGroup : int { body_group = 1, static_group = 2, trigger_group = 4 };
// What a Bullet object's user pointer is, kept in its user index.
enum ObjectKind : int { kind_body = 1, kind_shape = 2 };

struct Rigidbody::Body {
    Rigidbody* owner = nullptr;
    std::weak_ptr<const bool> alive;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> parts;     // solid colliders, compound child i = parts[i]
    std::vector<Collider*> triggers;  // trigger colliders that move with the body
    bool parts_dirty = true;
    // What the Bullet body was last set up with.
    float mass = 0;
    Vec3 center_of_mass;
    bool kinematic = false;
    Pose written;  // the object's pose as last pushed or written back
    // The object's local pose before the last step, for drawing it between steps.
    Vec3 local_position_before;
    Quat local_rotation_before;
    // Before the last step: for swept trigger tests and contact speeds.
    btTransform previous;
    btVector3 previous_velocity{0, 0, 0};
    btVector3 previous_angular{0, 0, 0};
    bool reported_bad_mass = false;
};

struct Collider::Shape {
    Collider* owner = nullptr;
    std::weak_ptr<const bool> alive;
    std::uint64_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btVector3> mesh_vertices;
    std::vector<int> mesh_indices;
    // A static or trigger collider has an object of its own; a solid body part has none.
    std::unique_ptr<btCollisionObject> object;
    Rigidbody::Body* body = nullptr;
    btTransform local = btTransform::getIdentity();  // in the body's centre-of-mass frame
    int part = -1;                                   // compound child index
    // What the shape was built from.
    bool built = false;
    bool trigger = false;
    Vec3 center, size, scale;
    Pose written;  // pose of a static collider's object when placed
    bool reported_error = false;
};

struct PhysicsWorld {
    explicit PhysicsWorld(World& w);
    ~PhysicsWorld();

    World& world;
    PhysicsSystem* system = nullptr;
    // Bullet's default pools hold 4096 contact manifolds and as many collision algorithms
    // (3.5 MB, every page touched at start-up); a race meets a few dozen. Past a pool Bullet
    // takes the heap, with the same results.
    static btDefaultCollisionConstructionInfo pool_sizes();
    btDefaultCollisionConfiguration configuration{pool_sizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    // In order of arrival, which is also the order of every pass (determinism).
    std::vector<std::unique_ptr<Rigidbody::Body>> bodies;
    std::vector<std::unique_ptr<Collider::Shape>> shapes;
    std::uint64_t next_id = 1;
    bool structure_dirty = false;

    using Pair = std::pair<std::uint64_t, std::uint64_t>;  // lower id first
    // Sorted, no pair twice.
    std::vector<Pair> trigger_pairs;  // overlapping after the last step
    std::vector<Pair> contact_pairs;  // touching after the last step

    // What one step works with, kept from step to step so that a step allocates nothing once
    // its lists have grown to the scene's size.
    struct SweptHit {
        const Collider::Shape* part = nullptr;  // the swept part of a fast body
        Collider* other = nullptr;
        float fraction = 1;  // of the step's path where they meet
        btVector3 normal{0, 0, 0};    // of the other's surface, towards the part
        btVector3 relative{0, 0, 0};  // the part's motion in the step relative to the other
    };
    struct Touch {
        Pair pair;
        bool touching = false;
        float depth = 0;
        btManifoldPoint point;
        const btCollisionObject* o0 = nullptr;
        const btCollisionObject* o1 = nullptr;
        std::uint64_t id0 = 0;
    };
    struct Entry {
        Collider* a;
        Collider* b;
        std::weak_ptr<const bool> a_alive, b_alive;
        bool trigger;
        Contact to_a, to_b;
    };
    struct Scratch {
        std::vector<const btCollisionObject*> ray_candidates;
        std::vector<const btCollisionObject*> sweep_candidates;
        std::vector<SweptHit> swept_hits;
        std::vector<Pair> swept_pairs;  // trigger pairs that this step's sweeps passed through
        std::vector<Pair> overlapping, in_contact;
        std::vector<Collider*> found;
        std::vector<Touch> touches;
        std::vector<Entry> entries;
        std::vector<std::pair<Component*, std::weak_ptr<const bool>>> listeners;
    } scratch;

    // Registration from the components' activation.
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    void add(Collider& c);
    void remove(Collider& c);

    // Brings the Bullet side up to date with the components' structure and fields.
    void sync_structure();
    void step(float dt);

    // Lookups from Bullet back to colliders.
    Collider* collider_of(const btCollisionObject* object, int child_index) const;
    Collider* collider_by_id(std::uint64_t id) const;

    // Body helpers used by Rigidbody.
    void set_kinematic(Rigidbody::Body& b, bool kinematic);
    void teleport(Rigidbody::Body& b, const Pose& pose);

private:
    void rebuild_shape(Collider::Shape& s);
    void rebuild_body(Rigidbody::Body& b);
    void place_static(Collider::Shape& s, const Pose& pose);
    void push_bodies(float dt);
    void sweep_fast_bodies();
    void sweep_part(const Collider::Shape& part, const btTransform& from, const btTransform& to);
    void write_back();
    void follow_bodies();
    void find_entries();
    void deliver(Collider& to, const Entry& e, bool side_a);
    void forget_pairs(std::uint64_t id);
};

// Helpers shared by the physics sources.
inline PhysicsWorld::Pair pair_of(std::uint64_t a, std::uint64_t b) {
    return a < b ? PhysicsWorld::Pair{a, b} : PhysicsWorld::Pair{b, a};
}
// The body a Bullet object belongs to: its own, or that of the collider it stands for.
inline const Rigidbody::Body* body_of_object(const btCollisionObject* o) {
    if (o->getUserIndex() == kind_body) return static_cast<const Rigidbody::Body*>(o->getUserPointer());
    if (o->getUserIndex() == kind_shape) return static_cast<const Collider::Shape*>(o->getUserPointer())->body;
    return nullptr;
}
inline bool is_box(const btCollisionShape& shape) { return shape.getShapeType() == BOX_SHAPE_PROXYTYPE; }
Pose world_pose(const GameObject& object);
Vec3 lossy_scale(const GameObject& object);
btTransform to_bt(const Pose& pose);
Pose body_pose_to_object(const btTransform& body, Vec3 center_of_mass);
// Mass, inertia and the kinematic flag onto the Bullet body.
void apply_mass(Rigidbody::Body& b);

}  // namespace engine
