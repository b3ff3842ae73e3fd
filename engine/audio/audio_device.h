#pragma once
// AudioDevice: the world's sound output and the table of clips that sources may name.
// Registers itself as the world's AudioDevice service. The base outputs nothing; headless
// runs use it as the silent device, with the sources keeping all their state. A device that
// makes sound overrides the voice hooks.

#include "engine/audio/audio_clip.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class AudioSource;
class World;

class AudioDevice {
public:
    explicit AudioDevice(World& world);
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // A clip of the same name is replaced.
    void add_clip(AudioClip clip);
    // Adds every clip of a parsed clip table; nothing is added when the table is bad.
    [[nodiscard]] bool load_clips(const Value& table, std::string_view file, std::string& error);
    [[nodiscard]] const AudioClip* find_clip(std::string_view name) const;

    // Voice hooks: a source started or stopped; its volume, pitch and loop are read live.
    virtual void voice_started(const AudioSource&) {}
    virtual void voice_stopped(const AudioSource&) {}

private:
    World& world_;
    std::map<std::string, AudioClip, std::less<>> clips_;
};

// The device of headless runs and tests: the clip table, no output.
class SilentAudioDevice final : public AudioDevice {
public:
    using AudioDevice::AudioDevice;
};

}  // namespace engine
