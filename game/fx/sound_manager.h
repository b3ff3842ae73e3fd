#pragma once
// SoundManager: one-shot and toggled sounds for the scene's buttons. The sources are the
// scene's; the buttons call the operations.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace game {

class SoundManager : public engine::Component {
public:
    static constexpr std::string_view class_name = "SoundManager";
    static void describe(engine::ClassBuilder<SoundManager>& c);

    engine::Ref<engine::AudioSource> Fire, Click, Spray, AK47;

    // Sets the source's volume (0 to 1) and plays it from the start.
    void FireSound(float volume);
    void AKSound(float volume);
    void ClickSound();
    // Plays the spray when it is silent, stops it when it is playing.
    void SpraySound();

private:
    engine::AudioSource* source(const engine::Ref<engine::AudioSource>& ref, std::string_view field) const;
    void play_at(const engine::Ref<engine::AudioSource>& ref, std::string_view field, float volume);
};

}  // namespace game
