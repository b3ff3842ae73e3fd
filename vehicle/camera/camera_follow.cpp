/*
 * On each late frame the car is looked up, the rig is eased toward its place behind it, and then
 * turned from that new place toward the car. The rig's own transform is the only state carried
 * over, so with positive smoothing a change of target becomes a glide.
 */
#include "vehicle/camera/camera_follow.h"

#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "vehicle/spawner/vehicle_spawner.h"

#include <cmath>

namespace vehicle {

void CameraFollow::describe(engine::ClassBuilder<CameraFollow>& c) {
    c.field("target", &CameraFollow::target)
        .field("spawner", &CameraFollow::spawner)
        .field("distance", &CameraFollow::distance)
        .field("height", &CameraFollow::height)
        .field("look_height", &CameraFollow::look_height)
        .field("smoothing", &CameraFollow::smoothing)
        .field("rotation_smoothing", &CameraFollow::rotation_smoothing);
}

// An explicit target wins over the spawner. Asking on each frame picks up a car that is spawned
// later.
engine::GameObject* CameraFollow::followed() const {
    if (target) return target.get();
    return spawner ? spawner->new_vehicle() : nullptr;
}

engine::Vec3 CameraFollow::desired_position(const engine::GameObject& car) const {
    const engine::Transform& t = car.transform();
    engine::Vec3 back = t.drawn_rotation() * engine::Vec3::forward();
    back.y = 0;
    back = engine::normalized(back);  // a car pointing straight up leaves only the height
    return t.drawn_position() - back * distance + engine::Vec3::up() * height;
}

namespace {
// The share of a gap closed in dt at `rate` per second, the same whatever the frame rate.
float ease(float rate, float dt) { return rate <= 0 ? 1 : 1 - std::exp(-rate * dt); }
}  // namespace

void CameraFollow::on_late_frame() {
    const engine::GameObject* car = followed();
    if (!car) return;
    const float dt = world().time().frame_delta;
    engine::Transform& rig = transform();
    // With smoothing 5 and a frame of 0.02 s the share is 1 - e^-0.1, about 9.5% of the gap.
    rig.set_position(engine::lerp(rig.position(), desired_position(*car), ease(smoothing, dt)));
    const engine::Vec3 look = car->transform().drawn_position() + engine::Vec3::up() * look_height - rig.position();
    // Closer than 0.1 mm there is no usable direction, so the rotation stays.
    if (engine::length_squared(look) > 1e-8f)
        rig.set_rotation(engine::slerp(rig.rotation(), engine::look_rotation(look), ease(rotation_smoothing, dt)));
}

}  // namespace vehicle
