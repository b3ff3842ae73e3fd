/*
 * Keeps the clip table by name and holds the world's audio service slot while it lives. Tables are
 * parsed completely before the first clip is added, so a bad one changes nothing.
 */
#include "engine/audio/audio_device.h"

#include "engine/core/world.h"

namespace engine {

AudioDevice::AudioDevice(World& world) : world_(world) { world_.set_service<AudioDevice>(this); }

AudioDevice::~AudioDevice() {
    if (world_.service<AudioDevice>() == this) world_.set_service<AudioDevice>(nullptr);
}

void AudioDevice::add_clip(AudioClip clip) {
    // The map key needs its own copy, since the clip moves in with its name.
    std::string name = clip.name;
    clips_.insert_or_assign(std::move(name), std::move(clip));
}

bool AudioDevice::load_clips(const Value& table, std::string_view file, std::string& error) {
    auto clips = parse_clip_table(table, file, error);
    if (!clips) return false;
    // When a table repeats a name, the later entry wins.
    for (AudioClip& clip : *clips) add_clip(std::move(clip));
    return true;
}

const AudioClip* AudioDevice::find_clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace engine
