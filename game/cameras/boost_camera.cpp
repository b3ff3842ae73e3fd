/*
 * Sweeps field of view and blur through shared fields: `_Wait` decides when each half of the boost
 * begins, `transition` loads its end points and duration, and `on_physics` does the moving, one
 * physics tick at a time. `_isLerping` links them, so neither the camera nor the blur is written
 * outside a sweep. Camera, blur and shake are each optional: a missing one is logged at creation
 * and skipped afterwards.
 */
#include "game/cameras/boost_camera.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "game/cameras/hdk_camera_shake.h"

namespace game {

void BoostCamera::describe(engine::ClassBuilder<BoostCamera>& c) {
    c.field("blur_Radial", &BoostCamera::blur_Radial)
        .field("Cam", &BoostCamera::Cam)
        .field("_CameraShake", &BoostCamera::_CameraShake)
        .field("timeTakenDuringLerp", &BoostCamera::timeTakenDuringLerp)
        .field("_isLerping", &BoostCamera::_isLerping)
        .field("_timeStartedLerping", &BoostCamera::_timeStartedLerping)
        .field("distanceToMove", &BoostCamera::distanceToMove)
        .field("_startPosition", &BoostCamera::_startPosition)
        .field("_endPosition", &BoostCamera::_endPosition)
        .field("_startBlur", &BoostCamera::_startBlur)
        .field("_endBlur", &BoostCamera::_endBlur)
        .method("StartBoost", &BoostCamera::StartBoost)
        .method("StartLerping", &BoostCamera::StartLerping)
        .routine("_Wait", &BoostCamera::_Wait);
}

void BoostCamera::StartBoost() { start_routine("_Wait"); }

void BoostCamera::StartLerping() {
    _isLerping = true;
    _timeStartedLerping = now();
}

// Looked up at creation rather than before the first tick, so that a boost in the very
// frame the camera appears still finds them.
void BoostCamera::on_create() {
    if (!blur_Radial) blur_Radial = get_component<sdk::RadialBlur>();
    if (!Cam) Cam = get_component<engine::Camera>();
    if (!_CameraShake) _CameraShake = get_component<HDK_CameraShake>();
    const auto missing = [this](std::string_view what) {
        engine::log::error("BoostCamera on '{}': no {} on its object", engine::path_of(game_object()), what);
    };
    if (!blur_Radial) missing("RadialBlur");
    if (!Cam) missing("Camera");
    if (!_CameraShake) missing("HDK_CameraShake");
}

void BoostCamera::on_physics() {
    if (!_isLerping) return;
    // Elapsed share of the sweep: 0.3 s into a 0.75 s sweep gives t = 0.4, so a view going from 60
    // to 70 stands at 64. A duration of zero or less counts as finished at once, which also keeps
    // the division from running.
    const float t = timeTakenDuringLerp > 0 ? (now() - _timeStartedLerping) / timeTakenDuringLerp : 1;
    if (Cam) Cam->field_of_view = engine::lerp(_startPosition, _endPosition, t);
    if (blur_Radial) blur_Radial->intensity = engine::lerp(_startBlur, _endBlur, t);
    // Tested after the writes, so the tick that reaches the end still applies its values.
    if (t >= 1) _isLerping = false;
}

engine::Routine BoostCamera::_Wait() {
    transition(0.75f, 60, 60 + distanceToMove, 0.02f, 0.14f);
    if (_CameraShake) _CameraShake->Shake(0.1f);
    // Outlasts the 0.75 s widening by a quarter of a second, during which the view stays wide.
    co_await engine::wait_seconds(1);
    // Narrows from a fixed 70, whatever the widening reached.
    transition(1, 70, 70 - distanceToMove, 0.14f, 0.02f);
}

void BoostCamera::transition(float seconds, float from_fov, float to_fov, float from_blur, float to_blur) {
    timeTakenDuringLerp = seconds;
    _startPosition = from_fov;
    _endPosition = to_fov;
    _startBlur = from_blur;
    _endBlur = to_blur;
    StartLerping();
}

float BoostCamera::now() const { return static_cast<float>(world().time().game); }

}  // namespace game
