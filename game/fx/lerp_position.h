#pragma once
// LerpPosition: moves and turns its object from one local pose to another over
// `lerpDuration` seconds, then runs `lerpEndEvent`. The two poses are captured in the scene
// set-up with SetInitialTransform and SetFinalTransform.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"
#include "engine/math/vec.h"

namespace game {

class LerpPosition : public engine::Component {
public:
    static constexpr std::string_view class_name = "LerpPosition";
    static void describe(engine::ClassBuilder<LerpPosition>& c);

    void SetInitialTransform();
    void SetFinalTransform();
    // Each angle's remainder by 360 (keeping its sign), less 360 above 180:
    // 270 -> -90, 540 -> 180, -200 stays -200.
    static engine::Vec3 WrapAngle(engine::Vec3 angle);

    engine::Vec3 initialEulerAngles, initialPosition;  // local, degrees and metres
    engine::Vec3 finalEulerAngles, finalPosition;
    float lerpDuration = 5;    // seconds
    float lerpStartTime = 0;   // seconds into the running lerp
    bool isLerping = false;
    bool startOnEnable = false;
    engine::CustomEvents lerpEndEvent;

protected:
    void on_activate() override;
    void on_frame() override;
};

}  // namespace game
