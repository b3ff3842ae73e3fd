#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"

namespace engine {

Collider::~Collider() {
    if (physics_) physics_->remove(*this);
}

void Collider::on_activate() {
    if (auto* system = world().service<PhysicsSystem>()) system->impl().add(*this);
}

void Collider::on_deactivate() {
    if (physics_) physics_->remove(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
    if (shape_ && shape_->built) return shape_->body ? shape_->body->owner : nullptr;
    // Not built yet (or no simulation): the nearest body above, as it will be.
    for (const GameObject* o = &game_object(); o; o = o->parent())
        if (Rigidbody* r = o->get_component<Rigidbody>()) return r;
    return nullptr;
}

namespace {

// The fields every collider kind shares, as members of the kind.
template <class T>
ClassBuilder<T>& common_fields(ClassBuilder<T>& c) {
    return c.field("is_trigger", static_cast<bool T::*>(&Collider::is_trigger))
        .field("center", static_cast<Vec3 T::*>(&Collider::center));
}

}  // namespace

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) { common_fields(c).field("size", &BoxCollider::size); }

void PlaneCollider::describe(ClassBuilder<PlaneCollider>& c) { common_fields(c).field("size", &PlaneCollider::size); }

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    common_fields(c).field("vertices", &MeshCollider::vertices).field("triangles", &MeshCollider::triangles);
}

}  // namespace engine
