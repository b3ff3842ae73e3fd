#pragma once
// BoostCamera: the camera effect of a boost. The field of view widens by `distanceToMove`
// degrees while the radial blur grows, holds, then narrows back, on the game clock.

#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "sdk/effects/image_effects.h"

namespace game {

class HDK_CameraShake;

class BoostCamera : public engine::Component {
public:
    static constexpr std::string_view class_name = "BoostCamera";
    static void describe(engine::ClassBuilder<BoostCamera>& c);

    // Starts the routine `_Wait`: one boost. Each call runs its own routine; when two
    // overlap, the latest write of the transition fields wins.
    void StartBoost();
    // Runs the transition the fields describe again, from now.
    void StartLerping();

    engine::Ref<sdk::RadialBlur> blur_Radial;  // found on the object at creation when unset
    engine::Ref<engine::Camera> Cam;
    engine::Ref<HDK_CameraShake> _CameraShake;
    float timeTakenDuringLerp = 0;  // seconds
    bool _isLerping = false;
    float _timeStartedLerping = 0;  // game clock
    float distanceToMove = 10;      // degrees of widening
    float _startPosition = 0, _endPosition = 0;  // field of view, degrees
    float _startBlur = 0, _endBlur = 0;

protected:
    void on_create() override;
    void on_physics() override;

private:
    engine::Routine _Wait();
    void transition(float seconds, float from_fov, float to_fov, float from_blur, float to_blur);
    float now() const;
};

}  // namespace game
