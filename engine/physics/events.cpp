#include "engine/physics/physics_world.h"

#include <algorithm>

// Trigger and contact entries. Each step builds the set of pairs that overlap (triggers)
// or touch (solid colliders) and reports the pairs that were not in the previous step's
// set, so an entry is reported once and again only after the pair has separated. The sets
// are sorted lists in the step's working space: a step allocates nothing.

namespace engine {

namespace {

using Pair = PhysicsWorld::Pair;
using Entry = PhysicsWorld::Entry;

bool holds(const std::vector<Pair>& sorted, const Pair& p) { return std::binary_search(sorted.begin(), sorted.end(), p); }

void sort_unique(std::vector<Pair>& pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

// Every collider whose exact shape overlaps the query object.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& pw;
    const btCollisionObject* self;
    const Rigidbody::Body* own_body;
    std::vector<Collider*>& found;

    OverlapCallback(const PhysicsWorld& w, const btCollisionObject* s, const Rigidbody::Body* b,
                    std::vector<Collider*>& out)
        : pw(w), self(s), own_body(b), found(out) {}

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

btVector3 velocity_at(const Rigidbody::Body* b, const btVector3& p) {
    if (!b) return {0, 0, 0};
    return b->previous_velocity + b->previous_angular.cross(p - b->previous.getOrigin());
}

}  // namespace

// The components of the collider's object and of its body's object hear of its entries.
void PhysicsWorld::deliver(Collider& to, const Entry& e, bool side_a) {
    GameObject* objects[2] = {&to.game_object(), nullptr};
    if (Rigidbody* r = to.attached_rigidbody(); r && &r->game_object() != &to.game_object())
        objects[1] = &r->game_object();
    for (GameObject* o : objects) {
        if (!o) continue;
        // A callback may add or remove components: take the list first.
        auto& targets = scratch.listeners;
        targets.clear();
        for (const auto& c : o->components())
            if (!c->destroy_requested()) targets.emplace_back(c.get(), c->alive_token());
        for (std::size_t i = 0; i < targets.size(); ++i) {
            auto [c, alive] = targets[i];
            if (alive.expired() || !c->is_active_and_enabled()) continue;
            if (e.trigger)
                World::send_trigger_enter(*c, side_a ? *e.b : *e.a);
            else
                World::send_contact_enter(*c, side_a ? e.to_a : e.to_b);
        }
    }
}

void PhysicsWorld::find_entries() {
    std::vector<Entry>& entries = scratch.entries;
    entries.clear();

    // Triggers: exact overlap at the new poses ...
    std::vector<Pair>& overlapping = scratch.overlapping;
    overlapping.clear();
    for (auto& s : shapes) {
        if (!s->trigger || !s->object || !s->object->getBroadphaseHandle()) continue;
        scratch.found.clear();
        OverlapCallback overlap(*this, s->object.get(), s->body, scratch.found);
        dynamics.contactTest(s->object.get(), overlap);
        for (Collider* c : scratch.found)
            if (c->shape() && c != s->owner) overlapping.push_back(pair_of(s->id, c->shape()->id));
    }
    // ... and what a fast body passed through during the step.
    overlapping.insert(overlapping.end(), scratch.swept_pairs.begin(), scratch.swept_pairs.end());
    sort_unique(overlapping);
    for (const Pair& p : overlapping) {
        if (holds(trigger_pairs, p)) continue;
        Collider* a = collider_by_id(p.first);
        Collider* b = collider_by_id(p.second);
        entries.push_back({a, b, a->alive_token(), b->alive_token(), true, {}, {}});
    }
    trigger_pairs.swap(overlapping);

    // Contacts: Bullet's manifolds between solid colliders, at least one of them moving.
    std::vector<Touch>& touches = scratch.touches;
    touches.clear();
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
            const Pair pair = pair_of(c0->shape()->id, c1->shape()->id);
            auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.pair == pair; });
            if (it == touches.end()) {
                touches.emplace_back();
                it = touches.end() - 1;
                it->pair = pair;
            }
            Touch& t = *it;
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
    std::sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.pair < b.pair; });
    std::vector<Pair>& in_contact = scratch.in_contact;  // sorted: the touches are
    in_contact.clear();
    for (const Touch& t : touches) {
        const Pair& pair = t.pair;
        // Still close but no longer touching keeps the pair, so a resting body does not
        // enter again and again.
        if (!t.touching) {
            if (holds(contact_pairs, pair)) in_contact.push_back(pair);
            continue;
        }
        in_contact.push_back(pair);
        if (holds(contact_pairs, pair)) continue;
        const btVector3 p = (t.point.getPositionWorldOnA() + t.point.getPositionWorldOnB()) * 0.5f;
        const btVector3 relative = velocity_at(body_of_object(t.o0), p) - velocity_at(body_of_object(t.o1), p);
        Collider* c0 = collider_by_id(t.id0);
        Collider* c1 = collider_by_id(t.id0 == pair.first ? pair.second : pair.first);
        // Bullet's normal points from the second object towards the first.
        const Vec3 n = from_bt(t.point.m_normalWorldOnB);
        Entry e{c0, c1, c0->alive_token(), c1->alive_token(), false, {}, {}};
        e.to_a = {c1, from_bt(p), n, relative.length()};
        e.to_b = {c0, from_bt(p), -n, relative.length()};
        entries.push_back(std::move(e));
    }
    contact_pairs.swap(in_contact);

    // Callbacks may switch objects and colliders off: check before each delivery. They may
    // not step the physics, so the list stays as it is while they run.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.a_alive.expired() || e.b_alive.expired()) continue;
        deliver(*e.a, e, true);
        if (e.a_alive.expired() || e.b_alive.expired()) continue;
        deliver(*e.b, e, false);
    }
}

}  // namespace engine
