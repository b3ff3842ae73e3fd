#include "game/cameras/camera_shaker.h"

#include "engine/core/world.h"

namespace game {

void CameraShaker::describe(engine::ClassBuilder<CameraShaker>& c) {
    c.field("bigRadius", &CameraShaker::bigRadius)
        .field("bigSpeed", &CameraShaker::bigSpeed)
        .field("smallRadius", &CameraShaker::smallRadius)
        .field("smallSpeed", &CameraShaker::smallSpeed)
        .field("waitTime", &CameraShaker::waitTime)
        .field("ShakeTime", &CameraShaker::ShakeTime)
        .field("ToShake", &CameraShaker::ToShake);
}

// The base and the generators are taken afresh every frame, so each frame's offset is
// independent and lands on wherever the object is by then.
void CameraShaker::on_frame() {
    if (!ToShake) return;
    myTransform = &game_object();
    engine::Transform& own = transform();
    initPos = own.position();
    noiseBigX.emplace(bigSpeed);
    noiseBigY.emplace(bigSpeed);
    noiseSmallX.emplace(smallSpeed);
    noiseSmallY.emplace(smallSpeed);
    const float dt = world().time().frame_delta;
    const float bx = noiseBigX->Update(dt), by = noiseBigY->Update(dt);
    const float sx = noiseSmallX->Update(dt), sy = noiseSmallY->Update(dt);
    own.set_position(initPos + engine::Vec3{bx * bigRadius + sx * smallRadius, by * bigRadius + sy * smallRadius, 0});
}

}  // namespace game
