#pragma once
// The physics system: steps the bodies once per physics tick, delivers trigger and contact
// entries, and answers ray and line queries. Constructing one joins it to the world as a
// system and a service (`physics(world)`); destroying it leaves.
//
// One step (after the tick's on_physics callbacks):
//   push: kinematic bodies and objects that scripts moved go to the simulation; drag;
//   simulate 0.02 s; write back: dynamic bodies move their objects;
//   events: trigger entries (exact overlap at the new poses, or a swept hit for fast
//   bodies) and contact entries, each reported once per entry to every active and enabled
//   component of the objects involved (the collider's object and its body's object).
// The same inputs give the same results on the same build.

#include "engine/core/world.h"
#include "engine/math/vec.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace engine {

class Collider;
class Rigidbody;
struct PhysicsWorld;

// Bit i set: layer i takes part.
using LayerMask = std::uint32_t;
inline constexpr LayerMask all_layers = 0xFFFFFFFFu;
[[nodiscard]] constexpr LayerMask layer_bit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : 0;
}

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
};

struct RayQuery {
    float max_distance = std::numeric_limits<float>::infinity();  // unbounded by default
    LayerMask mask = all_layers;
    bool hit_triggers = false;
    const Rigidbody* ignore = nullptr;  // this body's colliders are not hit
};

class PhysicsSystem : public WorldSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    Vec3 gravity = {0, -9.81f, 0};

    // The nearest hit along the ray (direction need not be unit length). Triggers are not
    // hit unless asked.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, const RayQuery& query) const;
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                 float max_distance = std::numeric_limits<float>::infinity(), LayerMask mask = all_layers,
                 bool hit_triggers = false) const {
        return raycast(origin, direction, hit, RayQuery{max_distance, mask, hit_triggers, nullptr});
    }
    // Whether a non-trigger collider on a layer of `mask` lies on the segment from a to b.
    bool linecast(Vec3 a, Vec3 b, RaycastHit& hit, LayerMask mask = all_layers) const;
    bool linecast(Vec3 a, Vec3 b, LayerMask mask = all_layers) const {
        RaycastHit ignored;
        return linecast(a, b, ignored, mask);
    }

    void physics_step(World& world) override;

    PhysicsWorld& impl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<PhysicsWorld> impl_;
};

// The world's physics system; a world without one is a programming error (aborts with a
// message).
PhysicsSystem& physics(World& world);

}  // namespace engine
