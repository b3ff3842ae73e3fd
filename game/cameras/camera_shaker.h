#pragma once
// CameraShaker: while `ToShake` is on, adds a fresh noise offset on x and y to its object's
// world position every frame (up to bigRadius + smallRadius on each axis).

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "game/cameras/noise.h"

#include <optional>

namespace game {

class CameraShaker : public engine::Component {
public:
    static constexpr std::string_view class_name = "CameraShaker";
    static void describe(engine::ClassBuilder<CameraShaker>& c);

    engine::Ref<engine::GameObject> myTransform;  // its own object, taken each frame
    engine::Vec3 initPos;                         // world position at the start of the frame
    float bigRadius = 3, bigSpeed = 0.5f;         // coarse noise: amplitude, scroll speed
    float smallRadius = 0.5f, smallSpeed = 2;     // fine noise
    std::optional<Noise> noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;
    float waitTime = 0, ShakeTime = 0;            // carried for the scene; not read
    bool ToShake = false;

protected:
    void on_frame() override;
};

}  // namespace game
