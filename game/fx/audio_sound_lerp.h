#pragma once
// Audio_SoundLerp: each time its object is activated, fades its own audio source from full
// volume to silence over `timeTakenDuringLerp` seconds of the game clock (a paused game
// holds the volume).

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace game {

class Audio_SoundLerp : public engine::Component {
public:
    static constexpr std::string_view class_name = "Audio_SoundLerp";
    static void describe(engine::ClassBuilder<Audio_SoundLerp>& c);

    float timeTakenDuringLerp = 2;  // seconds
    bool _isLerping = false;
    float _timeStartedLerping = 0;  // game-clock seconds
    float _startPosition = 1, _endPosition = 0;  // volumes
    engine::Ref<engine::AudioSource> A_Source;

protected:
    void on_activate() override;
    void on_physics() override;
};

}  // namespace game
