/*
 * Plays a move between two stored local poses. The two capture methods fill in the poses from the
 * object's present transform, activation arms the lerp when `startOnEnable` is set, and `on_frame`
 * adds up frame time until the end, then fires the event. `isLerping` gates the frame work, so
 * setting it from elsewhere also starts or resumes a lerp.
 */
#include "game/fx/lerp_position.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace game {

void LerpPosition::describe(engine::ClassBuilder<LerpPosition>& c) {
    c.field("initialEulerAngles", &LerpPosition::initialEulerAngles)
        .field("initialPosition", &LerpPosition::initialPosition)
        .field("finalEulerAngles", &LerpPosition::finalEulerAngles)
        .field("finalPosition", &LerpPosition::finalPosition)
        .field("lerpDuration", &LerpPosition::lerpDuration)
        .field("lerpStartTime", &LerpPosition::lerpStartTime)
        .field("isLerping", &LerpPosition::isLerping)
        .field("startOnEnable", &LerpPosition::startOnEnable)
        .field("lerpEndEvent", &LerpPosition::lerpEndEvent)
        .method("SetInitialTransform", &LerpPosition::SetInitialTransform)
        .method("SetFinalTransform", &LerpPosition::SetFinalTransform);
}

void LerpPosition::SetInitialTransform() {
    initialEulerAngles = WrapAngle(transform().local_euler_angles());
    initialPosition = transform().local_position;
}

void LerpPosition::SetFinalTransform() {
    finalEulerAngles = WrapAngle(transform().local_euler_angles());
    finalPosition = transform().local_position;
}

// The wrap matters because angles are blended as plain numbers: a captured 350 becomes -10, so a
// turn from 0 covers 10 degrees backwards rather than 350 forwards.
engine::Vec3 LerpPosition::WrapAngle(engine::Vec3 angle) {
    const auto wrap = [](float a) {
        const float r = engine::float_remainder(a, 360);
        return r > 180 ? r - 360 : r;
    };
    return {wrap(angle.x), wrap(angle.y), wrap(angle.z)};
}

void LerpPosition::on_activate() {
    if (!startOnEnable) return;
    // Resetting the elapsed time makes every such activation replay from the initial pose.
    lerpStartTime = 0;
    isLerping = true;
}

void LerpPosition::on_frame() {
    if (!isLerping) return;
    lerpStartTime += world().time().frame_delta;
    // A duration of zero or less goes to the final pose on the first frame.
    const float t = lerpDuration > 0 ? lerpStartTime / lerpDuration : 1;
    engine::Transform& own = transform();
    own.local_position = engine::lerp(initialPosition, finalPosition, t);
    // Component by component, not the shortest way: the scene's angles say which way to turn.
    own.set_local_euler_angles(engine::lerp(initialEulerAngles, finalEulerAngles, t));
    if (t >= 1) {
        // The flag drops before the event runs, so a handler that starts the lerp again is not
        // undone on return.
        isLerping = false;
        lerpEndEvent.invoke();
    }
}

}  // namespace game
