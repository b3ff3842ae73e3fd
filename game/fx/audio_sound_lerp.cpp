/*
 * Activation stamps the game clock and sets the fade's end points; each physics step then works
 * the volume out afresh from the time since that stamp, so no rounding builds up from step to
 * step. `_isLerping` joins the two: activation raises it and the step that reaches the end lowers
 * it.
 */
#include "game/fx/audio_sound_lerp.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"

namespace game {

void Audio_SoundLerp::describe(engine::ClassBuilder<Audio_SoundLerp>& c) {
    c.field("timeTakenDuringLerp", &Audio_SoundLerp::timeTakenDuringLerp)
        .field("_isLerping", &Audio_SoundLerp::_isLerping)
        .field("_timeStartedLerping", &Audio_SoundLerp::_timeStartedLerping)
        .field("_startPosition", &Audio_SoundLerp::_startPosition)
        .field("_endPosition", &Audio_SoundLerp::_endPosition)
        .field("A_Source", &Audio_SoundLerp::A_Source);
}

void Audio_SoundLerp::on_activate() {
    A_Source = get_component<engine::AudioSource>();
    if (!A_Source)
        engine::log::error("Audio_SoundLerp on '{}': the object has no AudioSource to fade",
                           engine::path_of(game_object()));
    // Each activation overwrites these described fields, so other values last only until the next
    // one.
    timeTakenDuringLerp = 2;
    _startPosition = 1;
    _endPosition = 0;
    _timeStartedLerping = float(world().time().game);
    _isLerping = true;
}

void Audio_SoundLerp::on_physics() {
    if (!_isLerping) return;
    // 0.5 s into the 2 s fade, t is 0.25 and the volume 0.75.
    const float t = (float(world().time().game) - _timeStartedLerping) / timeTakenDuringLerp;
    if (A_Source) A_Source->volume = engine::lerp(_startPosition, _endPosition, t);
    if (t >= 1) _isLerping = false;
}

}  // namespace game
