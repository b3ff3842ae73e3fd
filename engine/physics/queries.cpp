/*
 * Finds the first collider that a ray or a line segment meets. raycast settles a finite length,
 * then gathers the objects whose bounds the ray may touch into a scratch list that is reused
 * between queries. Each wanted shape goes through ray_shape, and all of them share one Nearest
 * record: its distance starts at the ray's length and shrinks with each hit, so a later shape
 * counts only if it is nearer. linecast is a raycast over the distance between two points.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Ray queries. Bullet's broadphase finds the candidates; boxes (and planes, which are
// boxes) are then hit exactly with a slab test, since Bullet's convex ray casts drift by
// millimetres on large boxes such as a road. Meshes use Bullet's triangle ray test.

namespace engine {

namespace {

struct Candidates : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*>& objects;

    // Fills in the fields Bullet's tree walk reads from a ray callback. The direction has unit
    // length, so m_lambda_max is a plain distance. The list is cleared first because it still
    // holds the previous query's objects.
    Candidates(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out) : objects(out) {
        objects.clear();
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse in place of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct Nearest {
    float t;  // distance along the ray
    Vec3 normal;
    Collider* collider = nullptr;
};

// A ray against a box, exactly; a ray starting inside the box does not hit it.
void ray_box(const btTransform& box_pose, const btBoxShape& box, Vec3 origin, Vec3 dir, Collider* c, Nearest& best) {
    const btVector3 h = box.getHalfExtentsWithMargin();
    const btVector3 o = box_pose.invXform(to_bt(origin));
    // The transpose of a rotation is its inverse. Turning the direction keeps its length, so
    // distances found in the box's frame hold in the world too.
    const btVector3 d = box_pose.getBasis().transpose() * to_bt(dir);
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    int enter_axis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0) {
            // A ray parallel to this pair of faces either misses outright or is not limited by
            // them.
            if (o[axis] < -h[axis] || o[axis] > h[axis]) return;
            continue;
        }
        float t0 = (-h[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        // The ray is inside only once it has entered all the slabs, so the latest entry counts and
        // its axis tells the face met. With half extents of 1, a ray from x = -5 along +x enters
        // at 4 and leaves at 6.
        if (t0 > enter) {
            enter = t0;
            enter_axis = axis;
        }
        leave = std::min(leave, t1);
    }
    // A negative entry means the ray starts inside the box or past it. An entry at exactly best.t
    // is dropped, so the first of two equal box hits stays.
    if (enter_axis < 0 || enter > leave || enter < 0 || enter >= best.t) return;
    btVector3 n(0, 0, 0);
    n[enter_axis] = d[enter_axis] > 0 ? -1 : 1;
    best = {enter, from_bt(box_pose.getBasis() * n), c};
}

struct MeshCallback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
};

void ray_mesh(const btCollisionObject& object, Vec3 origin, Vec3 dir, Collider* c, Nearest& best) {
    // The cast ends at the nearest hit so far, so the fraction is of best.t, not of the whole ray:
    // 0.25 with best.t at 8 is a distance of 2.
    const btVector3 from = to_bt(origin), to = to_bt(origin + dir * best.t);
    MeshCallback callback(from, to);
    btTransform from_pose(btQuaternion::getIdentity(), from), to_pose(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(from_pose, to_pose, const_cast<btCollisionObject*>(&object),
                                    object.getCollisionShape(), object.getWorldTransform(), callback);
    if (!callback.hasHit()) return;
    best = {callback.m_closestHitFraction * best.t, normalized(from_bt(callback.m_hitNormalWorld)), c};
}

void ray_shape(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose, Vec3 origin,
               Vec3 dir, Collider* c, Nearest& best) {
    if (is_box(shape))
        ray_box(pose, static_cast<const btBoxShape&>(shape), origin, dir, c, best);
    else
        ray_mesh(object, origin, dir, c, best);
}

// Where an unbounded ray leaves the box around everything in the world (0: it misses it).
float unbounded_length(const btBroadphaseInterface& broadphase, Vec3 origin, Vec3 dir) {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    // Starting at 0 leaves out what lies behind the origin: if the whole world is behind, leave is
    // negative and the result is 0.
    float enter = 0, leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // The margin puts the ray's end past the outermost surfaces, since ray_box drops a hit at
        // the very end. With bounds up to x = 10, a ray from 0 along +x gets a length of 11.
        const float a = lo[axis] - 1, b = hi[axis] + 1;
        if (d[axis] == 0) {
            if (o[axis] < a || o[axis] > b) return 0;
            continue;
        }
        float t0 = (a - o[axis]) / d[axis], t1 = (b - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave ? leave : 0;
}

}  // namespace

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, const RayQuery& query) const {
    PhysicsWorld& pw = *impl_;
    if (pw.structure_dirty) pw.sync_structure();
    const Vec3 dir = normalized(direction);
    if (dir == Vec3::zero()) return false;
    float length = query.max_distance;
    if (!std::isfinite(length)) length = unbounded_length(pw.broadphase, origin, dir);
    if (!(length > 0)) return false;

    Candidates candidates(to_bt(origin), to_bt(origin + dir * length), pw.scratch.ray_candidates);
    pw.broadphase.rayTest(to_bt(origin), to_bt(origin + dir * length), candidates);
    const Rigidbody::Body* ignore = query.ignore ? query.ignore->body() : nullptr;
    auto wanted = [&](const Collider* c) { return (query.mask & layer_bit(c->game_object().layer())) != 0; };
    Nearest best{length, {}, nullptr};
    for (const btCollisionObject* o : candidates.objects) {
        if (o->getUserIndex() == kind_shape) {
            const auto* s = static_cast<const Collider::Shape*>(o->getUserPointer());
            // A shape with a collision object of its own can still belong to a body, so the
            // ignored body is checked here as well as below.
            if ((s->trigger && !query.hit_triggers) || (ignore && s->body == ignore) || !wanted(s->owner)) continue;
            ray_shape(*o, *s->shape, o->getWorldTransform(), origin, dir, s->owner, best);
        } else if (o->getUserIndex() == kind_body) {
            const auto* b = static_cast<const Rigidbody::Body*>(o->getUserPointer());
            if (b == ignore) continue;
            // Parts and compound children share one order: index i gives both the collider to
            // report and its shape.
            for (std::size_t i = 0; i < b->parts.size(); ++i) {
                if (!wanted(b->parts[i])) continue;
                const int child = static_cast<int>(i);
                ray_shape(*o, *b->shape->getChildShape(child), o->getWorldTransform() * b->shape->getChildTransform(child),
                          origin, dir, b->parts[i], best);
            }
        }
    }
    if (!best.collider) return false;
    // The caller's hit is written only from here on; a miss leaves it untouched.
    hit.distance = best.t;
    hit.point = origin + dir * best.t;
    hit.normal = best.normal;
    hit.collider = best.collider;
    return true;
}

bool PhysicsSystem::linecast(Vec3 a, Vec3 b, RaycastHit& hit, LayerMask mask) const {
    const float length = distance(a, b);
    if (length <= 0) return false;
    return raycast(a, b - a, hit, RayQuery{length, mask, false, nullptr});
}

}  // namespace engine
