#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Fast bodies. Bullet's own continuous collision sweeps only convex bodies, and every body
// here is a compound; its convex sweep also loses its way against large boxes such as a
// road. So each box part of a body that moved more than half its thinnest extent in one
// step is swept once along its path here, exactly against boxes (the separating axes of
// two boxes, for the part's motion relative to the other side, at the part's starting
// orientation) and by Bullet's convex sweep against meshes. The first solid surface that a
// solid part runs into stops the body there, and the body loses its speed into that
// surface; the triggers passed on the way up to that point are entered (find_entries).
// Motion along a surface, or into it by less than Bullet's allowed penetration in a step,
// is left to the contact solver, as is a part that starts the step inside another.

namespace engine {

namespace {

using SweptHit = PhysicsWorld::SweptHit;

struct Box {
    btVector3 centre;
    btMatrix3x3 axes;  // columns
    btVector3 half;
};

Box box_at(const btBoxShape& shape, const btTransform& pose) {
    return {pose.getOrigin(), pose.getBasis(), shape.getHalfExtentsWithMargin()};
}

// When box `a` moving by `d` first meets the resting box `b`, as a fraction of `d`:
// `enter` and `leave` of the overlap (enter > leave: they never meet), and the normal of
// b's face (or edge) met, towards a.
struct Meeting {
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    btVector3 normal{0, 0, 0};
    bool meets() const { return enter <= leave && leave >= 0 && enter <= 1; }
};

Meeting sweep_boxes(const Box& a, const btVector3& d, const Box& b) {
    Meeting m;
    const btVector3 between = b.centre - a.centre;
    auto test = [&](const btVector3& axis) {
        const double length2 = axis.length2();
        if (length2 < 1e-10) return true;  // parallel edges: the face axes decide
        double ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += double(a.half[i]) * std::fabs(double(a.axes.getColumn(i).dot(axis)));
            rb += double(b.half[i]) * std::fabs(double(b.axes.getColumn(i).dot(axis)));
        }
        const double r = ra + rb, s = double(between.dot(axis)), v = double(d.dot(axis));
        if (std::fabs(v) < 1e-12 * std::sqrt(length2)) return std::fabs(s) <= r;
        double t0 = (s - r) / v, t1 = (s + r) / v;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > m.enter) {
            m.enter = t0;
            m.normal = axis.normalized() * (v > 0 ? -1.0f : 1.0f);
        }
        m.leave = std::min(m.leave, t1);
        return m.enter <= m.leave;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.axes.getColumn(i)) || !test(b.axes.getColumn(i))) return {0, -1, {}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(a.axes.getColumn(i).cross(b.axes.getColumn(j)))) return {0, -1, {}};
    return m;
}

struct AabbCandidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& objects;
    explicit AabbCandidates(std::vector<const btCollisionObject*>& out) : objects(out) { objects.clear(); }
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Bullet's sweep of one part against one mesh.
struct MeshSweep : btCollisionWorld::ConvexResultCallback {
    const Collider::Shape& part;
    Collider* mesh;
    btVector3 path;
    std::vector<SweptHit>& hits;
    MeshSweep(const Collider::Shape& p, Collider* m, const btVector3& d, std::vector<SweptHit>& out)
        : part(p), mesh(m), path(d), hits(out) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btVector3 normal = normal_in_world ? r.m_hitNormalLocal
                                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                       r.m_hitNormalLocal;
        hits.push_back({&part, mesh, r.m_hitFraction, normal.normalized(), path});
        return m_closestHitFraction;
    }
};

// Where a body's part was before the step and how far it moved (nothing for a static one).
struct Other {
    btTransform before;
    btVector3 moved{0, 0, 0};
};

Other other_side(const Rigidbody::Body* body, const btTransform& part_local, const btTransform& now) {
    if (!body) return {now, {0, 0, 0}};
    return {body->previous * part_local, body->rb->getWorldTransform().getOrigin() - body->previous.getOrigin()};
}

}  // namespace

void PhysicsWorld::sweep_part(const Collider::Shape& s, const btTransform& from, const btTransform& to) {
    const auto& shape = static_cast<const btBoxShape&>(*s.shape);
    const btTransform start = from * s.local, end = to * s.local;
    const btVector3 path = end.getOrigin() - start.getOrigin();
    btVector3 lo, hi, lo_end, hi_end;
    shape.getAabb(start, lo, hi);
    shape.getAabb(end, lo_end, hi_end);
    lo.setMin(lo_end);
    hi.setMax(hi_end);
    AabbCandidates candidates(scratch.sweep_candidates);
    broadphase.aabbTest(lo, hi, candidates);
    const Box moving = box_at(shape, start);
    auto meet = [&](Collider* other, const btBoxShape& box, const Other& o) {
        const btVector3 relative = path - o.moved;
        const Meeting m = sweep_boxes(moving, relative, box_at(box, o.before));
        if (m.meets()) scratch.swept_hits.push_back({&s, other, float(std::max(0.0, m.enter)), m.normal, relative});
    };
    for (const btCollisionObject* object : scratch.sweep_candidates) {
        if (body_of_object(object) == s.body) continue;
        if (object->getUserIndex() == kind_shape) {
            const auto* other = static_cast<const Collider::Shape*>(object->getUserPointer());
            if (!other->shape) continue;
            if (is_box(*other->shape)) {
                meet(other->owner, static_cast<const btBoxShape&>(*other->shape),
                     other_side(other->body, other->local, object->getWorldTransform()));
            } else if (!other->body) {
                MeshSweep sweep(s, other->owner, path, scratch.swept_hits);
                btCollisionWorld::objectQuerySingle(&shape, start, end, const_cast<btCollisionObject*>(object),
                                                    other->shape.get(), object->getWorldTransform(), sweep,
                                                    dynamics.getDispatchInfo().m_allowedCcdPenetration);
            }
        } else if (object->getUserIndex() == kind_body) {
            const auto* body = static_cast<const Rigidbody::Body*>(object->getUserPointer());
            for (std::size_t i = 0; i < body->parts.size(); ++i) {
                const int child = static_cast<int>(i);
                const btCollisionShape* part = body->shape->getChildShape(child);
                if (is_box(*part))
                    meet(body->parts[i], static_cast<const btBoxShape&>(*part),
                         other_side(body->kinematic ? nullptr : body, body->shape->getChildTransform(child),
                                    body->previous * body->shape->getChildTransform(child)));
            }
        }
    }
}

void PhysicsWorld::sweep_fast_bodies() {
    scratch.swept_pairs.clear();
    const float allowed = dynamics.getDispatchInfo().m_allowedCcdPenetration;
    std::vector<SweptHit>& hits = scratch.swept_hits;
    for (auto& bp : bodies) {
        Rigidbody::Body& b = *bp;
        if (b.kinematic) continue;
        btRigidBody& rb = *b.rb;
        const btTransform from = b.previous;
        const btTransform to = rb.getWorldTransform();
        const float moved = (to.getOrigin() - from.getOrigin()).length();
        hits.clear();
        for (auto& sp : shapes) {
            const Collider::Shape& s = *sp;
            if (s.body != &b || !s.shape || !is_box(*s.shape)) continue;
            const btVector3 h = static_cast<const btBoxShape&>(*s.shape).getHalfExtentsWithMargin();
            if (moved > 0.5f * std::min({h.x(), h.y(), h.z()})) sweep_part(s, from, to);
        }
        if (hits.empty()) continue;

        // The first solid surface a solid part runs into (not one it starts inside).
        float first = 1;
        const SweptHit* stop = nullptr;
        for (const SweptHit& hit : hits) {
            if (hit.part->trigger || hit.other->shape()->trigger || hit.fraction <= 0 || hit.fraction >= first) continue;
            if (hit.normal.dot(hit.relative) >= -allowed) continue;
            first = hit.fraction;
            stop = &hit;
        }
        for (const SweptHit& hit : hits)
            if (hit.fraction <= first && (hit.part->trigger || hit.other->shape()->trigger))
                scratch.swept_pairs.push_back(pair_of(hit.part->id, hit.other->shape()->id));
        if (!stop) continue;

        const btTransform stopped(from.getRotation().slerp(to.getRotation(), first),
                                  from.getOrigin().lerp(to.getOrigin(), first));
        rb.setWorldTransform(stopped);
        rb.setInterpolationWorldTransform(stopped);
        // The speed into the surface goes (relative to the other side, if it moves).
        const btVector3 v = rb.getLinearVelocity();
        const Rigidbody::Body* other = stop->other->shape()->body;
        const btVector3 other_v = other && !other->kinematic ? other->rb->getLinearVelocity() : btVector3(0, 0, 0);
        const float into = (v - other_v).dot(stop->normal);
        if (into < 0) rb.setLinearVelocity(v - stop->normal * into);
        for (auto& s : shapes)
            if (s->body == &b && s->object) {
                s->object->setWorldTransform(stopped * s->local);
                dynamics.updateSingleAabb(s->object.get());
            }
    }
}

}  // namespace engine
