#pragma once
// HDK_CameraShake: shakes the camera about its rest position; the amplitude decays on the
// scaled clock, so a paused game keeps it.

#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace game {

class HDK_CameraShake : public engine::Component {
public:
    static constexpr std::string_view class_name = "HDK_CameraShake";
    static void describe(engine::ClassBuilder<HDK_CameraShake>& c);

    // Sets both shakeStrength and shake to `value`.
    void Shake(float value);

    float shakeStrength = 0;       // last amount requested
    float shake = 0;               // current amplitude, world units
    engine::Vec3 originalPosition; // local rest position
    engine::Ref<engine::Camera> cam;
    bool continousShake = false;   // carried for the scene; the shake does not read them
    float continousShakeValue = 0;
    float decreaseFactor = 1;      // amplitude lost per second

protected:
    void on_create() override;
    void on_late_frame() override;
};

}  // namespace game
