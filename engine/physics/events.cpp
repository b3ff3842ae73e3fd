#include "engine/physics/physics_world.h"

#include <algorithm>
#include <map>

// Trigger and contact entries. Each step builds the set of pairs that overlap (triggers)
// or touch (solid colliders) and reports the pairs that were not in the previous step's
// set, so an entry is reported once and again only after the pair has separated.

namespace engine {

namespace {

using Pair = PhysicsWorld::Pair;

Pair pair_of(std::uint64_t a, std::uint64_t b) { return a < b ? Pair{a, b} : Pair{b, a}; }

const Rigidbody::Body* body_of_object(const btCollisionObject* o) {
    if (o->getUserIndex() == kind_body) return static_cast<const Rigidbody::Body*>(o->getUserPointer());
    if (o->getUserIndex() == kind_shape) return static_cast<const Collider::Shape*>(o->getUserPointer())->body;
    return nullptr;
}

// Every collider whose exact shape overlaps the query object.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& pw;
    const btCollisionObject* self;
    const Rigidbody::Body* own_body;
    std::vector<Collider*> found;

    OverlapCallback(const PhysicsWorld& w, const btCollisionObject* s, const Rigidbody::Body* b)
        : pw(w), self(s), own_body(b) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        const Rigidbody::Body* other_body = body_of_object(o);
        if (own_body && other_body == own_body) return false;
        // Two static colliders never meet.
        return own_body || other_body;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool first_is_self = w0->getCollisionObject() == self;
        const btCollisionObject* other = first_is_self ? w1->getCollisionObject() : w0->getCollisionObject();
        if (Collider* c = pw.collider_of(other, first_is_self ? index1 : index0)) found.push_back(c);
        return 0;
    }
};

// Every collider a moving convex shape passes on its way, triggers included.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld& pw;
    const Rigidbody::Body* own_body;
    std::vector<Collider*> found;

    SweepCallback(const PhysicsWorld& w, const Rigidbody::Body* b) : pw(w), own_body(b) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return body_of_object(o) != own_body;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (Collider* c = pw.collider_of(r.m_hitCollisionObject, index)) found.push_back(c);
        return m_closestHitFraction;  // keep going: every hit counts
    }
};

struct Entry {
    Collider* a;
    Collider* b;
    std::weak_ptr<const bool> a_alive, b_alive;
    bool trigger;
    Contact to_a, to_b;
};

// The objects that hear about a collider's entries: its own and its body's.
std::vector<GameObject*> listeners(Collider& c) {
    std::vector<GameObject*> out{&c.game_object()};
    if (Rigidbody* r = c.attached_rigidbody(); r && &r->game_object() != &c.game_object())
        out.push_back(&r->game_object());
    return out;
}

void deliver(Collider& to, const Entry& e, bool side_a) {
    for (GameObject* o : listeners(to)) {
        std::vector<std::pair<Component*, std::weak_ptr<const bool>>> targets;
        for (Component* c : o->get_components<Component>()) targets.emplace_back(c, c->alive_token());
        for (auto& [c, alive] : targets) {
            if (alive.expired() || !c->is_active_and_enabled()) continue;
            if (e.trigger)
                World::send_trigger_enter(*c, side_a ? *e.b : *e.a);
            else
                World::send_contact_enter(*c, side_a ? e.to_a : e.to_b);
        }
    }
}

btVector3 velocity_at(const Rigidbody::Body* b, const btVector3& p) {
    if (!b) return {0, 0, 0};
    return b->previous_velocity + b->previous_angular.cross(p - b->previous.getOrigin());
}

}  // namespace

void PhysicsWorld::find_entries() {
    std::map<std::uint64_t, Collider*> by_id;
    for (auto& s : shapes) by_id[s->id] = s->owner;
    std::vector<Entry> entries;

    // Triggers: exact overlap at the new poses.
    std::set<Pair> overlapping;
    for (auto& s : shapes) {
        if (!s->trigger || !s->object || !s->object->getBroadphaseHandle()) continue;
        OverlapCallback overlap(*this, s->object.get(), s->body);
        dynamics.contactTest(s->object.get(), overlap);
        for (Collider* c : overlap.found)
            if (c->shape() && c != s->owner) overlapping.insert(pair_of(s->id, c->shape()->id));
    }
    // ... and what a fast body passed through during the step.
    for (auto& bp : bodies) {
        const Rigidbody::Body& b = *bp;
        if (b.kinematic) continue;
        const btTransform& from = b.previous;
        const btTransform& to = b.rb->getWorldTransform();
        const float moved = (to.getOrigin() - from.getOrigin()).length();
        for (auto& s : shapes) {
            if (s->body != &b) continue;
            auto* box = dynamic_cast<btBoxShape*>(s->shape.get());
            if (!box) continue;
            const btVector3 h = box->getHalfExtentsWithMargin();
            if (moved <= 0.5f * std::min({h.x(), h.y(), h.z()})) continue;
            SweepCallback sweep(*this, &b);
            dynamics.convexSweepTest(box, from * s->local, to * s->local, sweep);
            for (Collider* c : sweep.found)
                if (c->shape() && (s->trigger || c->shape()->trigger))
                    overlapping.insert(pair_of(s->id, c->shape()->id));
        }
    }
    for (const Pair& p : overlapping) {
        if (trigger_pairs.contains(p)) continue;
        Collider* a = by_id.at(p.first);
        Collider* b = by_id.at(p.second);
        entries.push_back({a, b, a->alive_token(), b->alive_token(), true, {}, {}});
    }
    trigger_pairs = std::move(overlapping);

    // Contacts: Bullet's manifolds between solid colliders, at least one of them moving.
    struct Touch {
        bool touching = false;
        float depth = 0;
        btManifoldPoint point;
        const btCollisionObject* o0 = nullptr;
        const btCollisionObject* o1 = nullptr;
        std::uint64_t id0 = 0;
    };
    std::map<Pair, Touch> touches;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const Rigidbody::Body* b0 = body_of_object(o0);
        const Rigidbody::Body* b1 = body_of_object(o1);
        if (!(b0 && !b0->kinematic) && !(b1 && !b1->kinematic)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& cp = m->getContactPoint(j);
            Collider* c0 = collider_of(o0, cp.m_index0);
            Collider* c1 = collider_of(o1, cp.m_index1);
            if (!c0 || !c1 || !c0->shape() || !c1->shape()) continue;
            Touch& t = touches[pair_of(c0->shape()->id, c1->shape()->id)];
            if (cp.getDistance() <= 0 && (!t.touching || cp.getDistance() < t.depth)) {
                t.touching = true;
                t.depth = cp.getDistance();
                t.point = cp;
                t.o0 = o0;
                t.o1 = o1;
                t.id0 = c0->shape()->id;
            }
        }
    }
    std::set<Pair> in_contact;
    for (auto& [pair, t] : touches) {
        // Still close but no longer touching keeps the pair, so a resting body does not
        // enter again and again.
        if (!t.touching) {
            if (contact_pairs.contains(pair)) in_contact.insert(pair);
            continue;
        }
        in_contact.insert(pair);
        if (contact_pairs.contains(pair)) continue;
        const btVector3 p = (t.point.getPositionWorldOnA() + t.point.getPositionWorldOnB()) * 0.5f;
        const btVector3 relative = velocity_at(body_of_object(t.o0), p) - velocity_at(body_of_object(t.o1), p);
        Collider* c0 = by_id.at(t.id0);
        Collider* c1 = by_id.at(t.id0 == pair.first ? pair.second : pair.first);
        // Bullet's normal points from the second object towards the first.
        const Vec3 n = from_bt(t.point.m_normalWorldOnB);
        Entry e{c0, c1, c0->alive_token(), c1->alive_token(), false, {}, {}};
        e.to_a = {c1, from_bt(p), n, relative.length()};
        e.to_b = {c0, from_bt(p), -n, relative.length()};
        entries.push_back(std::move(e));
    }
    contact_pairs = std::move(in_contact);

    // Callbacks may switch objects and colliders off: check before each delivery.
    for (const Entry& e : entries) {
        if (e.a_alive.expired() || e.b_alive.expired()) continue;
        deliver(*e.a, e, true);
        if (e.a_alive.expired() || e.b_alive.expired()) continue;
        deliver(*e.b, e, false);
    }
}

}  // namespace engine
