/*
 * Tracks one sound's playback position and tells the audio device when its voice starts and stops.
 * The position advances here by frame time, whatever the device outputs.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

#include <cmath>

namespace engine {

void AudioSource::play() {
    AudioDevice* device = world().service<AudioDevice>();
    if (!device) {
        log::error("AudioSource on '{}': no audio device to play '{}' on", path_of(game_object()), clip);
        return;
    }
    const AudioClip* found = device->find_clip(clip);
    if (!found) {
        log::error("AudioSource on '{}': unknown audio clip '{}'", path_of(game_object()), clip);
        return;
    }
    // Stopping only after the lookups means a failed play leaves the current sound running. On a
    // restart the device hears voice_stopped before voice_started.
    if (playing_) stop();
    device_ = device;
    length_ = found->length;
    position_ = 0;
    playing_ = true;
    device_->voice_started(*this);
}

void AudioSource::stop() {
    if (!playing_) return;
    // Cleared before the hook, so a stop called from inside it returns at once.
    playing_ = false;
    // The device may have gone with its world service slot taken by another.
    if (device_ == world().service<AudioDevice>()) device_->voice_stopped(*this);
    device_ = nullptr;
}

void AudioSource::on_activate() {
    if (play_on_awake && !clip.empty()) play();
}

void AudioSource::on_deactivate() { stop(); }

void AudioSource::on_frame() {
    if (!playing_ || pitch <= 0) return;
    position_ += world().time().frame_delta * pitch;
    if (position_ < length_) return;
    // Wrapping keeps the overshoot: with length 1.25, a position of 1.5 continues at 0.25 instead
    // of 0.
    if (loop)
        position_ = std::fmod(position_, length_);
    else
        stop();
}

void add_audio_classes(ClassRegistry& registry) { registry.add<AudioSource>(); }

}  // namespace engine
