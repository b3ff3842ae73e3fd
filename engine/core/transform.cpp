/*
 * Derives world poses by walking up the parents, and works out where an object is drawn between
 * two physics steps. Nothing is cached: a world value is computed from the local fields on each
 * request, so its cost grows with depth. For drawing, set_stepped_from() stores the poses around a
 * step, drawn_between() decides whether they still apply, and drawn_pose() blends them or carries
 * the object along with the nearest ancestor that is blended.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>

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
    // Undoes the parent's turn on the left, since rotation() multiplies the parent's in from that
    // side.
    local_rotation = parent ? normalized(inverse(parent->rotation()) * world_rotation) : world_rotation;
}

Vec3 Transform::transform_point(Vec3 local_point) const {
    // Scale, then rotate, then move; the inverse undoes these in reverse. Unrotated, with scale 2
    // and position 10, x = 3 becomes 16.
    const Vec3 in_parent = local_position + local_rotation * scale(local_scale, local_point);
    const Transform* parent = parent_of(*this);
    return parent ? parent->transform_point(in_parent) : in_parent;
}

Vec3 Transform::inverse_transform_point(Vec3 world_point) const {
    const Transform* parent = parent_of(*this);
    const Vec3 in_parent = parent ? parent->inverse_transform_point(world_point) : world_point;
    const Vec3 unrotated = inverse(local_rotation) * (in_parent - local_position);
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
    auto safe_div = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    return {safe_div(unrotated.x, local_scale.x), safe_div(unrotated.y, local_scale.y),
            safe_div(unrotated.z, local_scale.z)};
}

// ---- presentation ----

void Transform::set_stepped_from(Vec3 local_position_before, Quat local_rotation_before, std::int64_t step) {
    // The end pose is read from the current fields, so the object must already have been moved.
    stepped_ = {local_position_before, local_position, local_rotation_before, local_rotation, step};
}

bool Transform::drawn_between(float& share) const {
    const World& world = owner_.world();
    if (!world.drawn() || stepped_.step != world.time().physics_steps) return false;
    // Compared exactly: any later change to the local pose ends the blending, so a teleport shows
    // at once.
    if (!(local_position == stepped_.to_position) || !(local_rotation == stepped_.to_rotation)) return false;
    // A lag of 0.005 s in a 0.02 s step gives 0.25, a quarter of the way.
    share = std::clamp(world.time().physics_lag / Time::fixed_step, 0.0f, 1.0f);
    return true;
}

Vec3 Transform::drawn_local_position() const {
    float share = 0;
    return drawn_between(share) ? lerp(stepped_.from_position, stepped_.to_position, share) : local_position;
}

Quat Transform::drawn_local_rotation() const {
    float share = 0;
    return drawn_between(share) ? slerp(stepped_.from_rotation, stepped_.to_rotation, share) : local_rotation;
}

void Transform::drawn_world(float share, Vec3& position, Quat& rotation) const {
    const Vec3 local = lerp(stepped_.from_position, stepped_.to_position, share);
    const Quat turn = slerp(stepped_.from_rotation, stepped_.to_rotation, share);
    // The blended local pose is placed under the parent's actual pose, not its drawn one.
    const Transform* parent = parent_of(*this);
    position = parent ? parent->transform_point(local) : local;
    rotation = parent ? normalized(parent->rotation() * turn) : turn;
}

namespace {
// The nearest transform at or above `t` that is drawn between steps, with its share.
const Transform* drawn_mover(const Transform& t, float& share, bool (Transform::*between)(float&) const) {
    // `between` is passed in because drawn_between() is private and this free function cannot name
    // it.
    const Transform* at = &t;
    while (at && !(at->*between)(share)) at = parent_of(*at);
    return at;
}
}  // namespace

void Transform::drawn_pose(Vec3& position_out, Quat& rotation_out) const {
    float share = 0;
    const Transform* mover = drawn_mover(*this, share, &Transform::drawn_between);
    if (!mover) {
        position_out = position();
        rotation_out = rotation();
        return;
    }
    Vec3 p;
    Quat r;
    mover->drawn_world(share, p, r);
    if (mover == this) {
        position_out = p;
        rotation_out = r;
        return;
    }
    // Carried along by the mover.
    const Quat back = inverse(mover->rotation());
    // Takes the offset from the mover's actual pose and reapplies it to the drawn one. Unrotated,
    // with the mover at 10 but drawn at 9.5, a child at 12 is drawn at 11.5.
    position_out = p + r * (back * (position() - mover->position()));
    rotation_out = normalized(r * (back * rotation()));
}

Vec3 Transform::drawn_position() const {
    Vec3 p;
    Quat r;
    drawn_pose(p, r);
    return p;
}

Quat Transform::drawn_rotation() const {
    Vec3 p;
    Quat r;
    drawn_pose(p, r);
    return r;
}

}  // namespace engine
