/*
 * Multiplies a small turn onto the local rotation each frame; speed 150 gives 2 degrees.
 */
#include "game/race_ui/rotate_loading.h"

#include "engine/math/quat.h"

namespace game {

void RotateLoading::on_frame() {
    transform().local_rotation = transform().local_rotation * engine::angle_axis(speed / 75, engine::Vec3::forward());
}

}  // namespace game
