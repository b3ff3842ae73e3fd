/*
 * Plays the scene's sounds on request. Every operation fetches its source through `source`, which
 * reports an unset reference, and then gives up quietly if there is none. Fire and AK47 share
 * `play_at`, which also sets the volume, while the click and the spray play at whatever volume
 * their source has.
 */
#include "game/fx/sound_manager.h"

#include "engine/log/log.h"

#include <algorithm>

namespace game {

void SoundManager::describe(engine::ClassBuilder<SoundManager>& c) {
    c.field("Fire", &SoundManager::Fire)
        .field("Click", &SoundManager::Click)
        .field("Spray", &SoundManager::Spray)
        .field("AK47", &SoundManager::AK47)
        .method("FireSound", &SoundManager::FireSound)
        .method("AKSound", &SoundManager::AKSound)
        .method("ClickSound", &SoundManager::ClickSound)
        .method("SpraySound", &SoundManager::SpraySound);
}

void SoundManager::FireSound(float volume) { play_at(Fire, "Fire", volume); }

void SoundManager::AKSound(float volume) { play_at(AK47, "AK47", volume); }

void SoundManager::ClickSound() {
    if (auto* click = source(Click, "Click")) click->play();
}

void SoundManager::SpraySound() {
    auto* spray = source(Spray, "Spray");
    if (!spray) return;
    if (spray->is_playing())
        spray->stop();
    else
        spray->play();
}

// Returns null after logging when the reference is unset, so callers must test the result. `field`
// serves only the message.
engine::AudioSource* SoundManager::source(const engine::Ref<engine::AudioSource>& ref,
                                          std::string_view field) const {
    if (!ref) engine::log::error("SoundManager on '{}': {} is not set", engine::path_of(game_object()), field);
    return ref.get();
}

void SoundManager::play_at(const engine::Ref<engine::AudioSource>& ref, std::string_view field, float volume) {
    auto* target = source(ref, field);
    if (!target) return;
    // An out-of-range volume is reported but does not silence the sound: 1.5 plays at 1 and -0.2
    // at 0.
    if (!(volume >= 0 && volume <= 1))
        engine::log::error("SoundManager on '{}': {} volume {} is outside 0 to 1; clamped",
                           engine::path_of(game_object()), field, volume);
    // Set before `play` so the sound starts at the right level; the source keeps this volume
    // afterwards.
    target->volume = std::clamp(volume, 0.0f, 1.0f);
    target->play();
}

}  // namespace game
