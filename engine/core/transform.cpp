#include "engine/core/transform.h"

#include "engine/core/game_object.h"

namespace engine {

namespace {
const Transform* parent_of(const Transform& t) {
    GameObject* parent = t.game_object().parent();
    return parent ? &parent->transform() : nullptr;
}
}  // namespace

Vec3 Transform::position() const {
    const Transform* parent = parent_of(*this);
    return parent ? parent->transform_point(local_position) : local_position;
}

void Transform::set_position(Vec3 world_position) {
    const Transform* parent = parent_of(*this);
    local_position = parent ? parent->inverse_transform_point(world_position) : world_position;
}

Quat Transform::rotation() const {
    const Transform* parent = parent_of(*this);
    return parent ? normalized(parent->rotation() * local_rotation) : local_rotation;
}

void Transform::set_rotation(Quat world_rotation) {
    const Transform* parent = parent_of(*this);
    local_rotation = parent ? normalized(inverse(parent->rotation()) * world_rotation) : world_rotation;
}

Vec3 Transform::transform_point(Vec3 local_point) const {
    const Vec3 in_parent = local_position + local_rotation * scale(local_scale, local_point);
    const Transform* parent = parent_of(*this);
    return parent ? parent->transform_point(in_parent) : in_parent;
}

Vec3 Transform::inverse_transform_point(Vec3 world_point) const {
    const Transform* parent = parent_of(*this);
    const Vec3 in_parent = parent ? parent->inverse_transform_point(world_point) : world_point;
    const Vec3 unrotated = inverse(local_rotation) * (in_parent - local_position);
    auto safe_div = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    return {safe_div(unrotated.x, local_scale.x), safe_div(unrotated.y, local_scale.y),
            safe_div(unrotated.z, local_scale.z)};
}

}  // namespace engine
