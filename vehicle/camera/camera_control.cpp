/*
 * Derives the offset from the pivot afresh on each frame, lets dragging and scrolling change it,
 * and writes the pose back only if one did; no angle or distance is stored.
 */
#include "vehicle/camera/camera_control.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"

namespace vehicle {

void CameraControl::on_frame() {
    if (!pivot) return;
    const engine::Input& input = world().input();
    engine::Transform& camera = transform();
    const engine::Vec3 centre = pivot->transform().drawn_position();
    engine::Vec3 offset = camera.position() - centre;
    bool moved = false;
    if (orbit && input.pointer_held && input.pointer_delta.x != 0) {
        // Dragging right swings the camera left around the pivot, as if turning the scene.
        offset = engine::angle_axis(input.pointer_delta.x * orbit_speed, engine::Vec3::up()) * offset;
        moved = true;
    }
    // A zero offset has no direction to scale. At distance 10, one unit of scroll with zoom_speed
    // 2 gives 8, held within the two limits.
    if (zoom && input.scroll != 0 && engine::length_squared(offset) > 0) {
        const float d = engine::clamp(engine::length(offset) - input.scroll * zoom_speed, min_distance, max_distance);
        offset = engine::normalized(offset) * d;
        moved = true;
    }
    if (!moved) return;
    camera.set_position(centre + offset);
    camera.set_rotation(engine::look_rotation(-offset));
}

}  // namespace vehicle
