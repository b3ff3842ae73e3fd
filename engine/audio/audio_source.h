#pragma once
// AudioSource: plays a clip of the world's AudioDevice with a volume, a pitch and a loop
// switch. Playback runs on the scaled clock at `pitch` times normal speed, so a one-shot
// sound ends after its length / pitch scaled seconds and holds while the game is paused.

#include "engine/core/component.h"

#include <string>

namespace engine {

struct AudioClip;
class AudioDevice;

class AudioSource final : public Component {
public:
    static constexpr std::string_view class_name = "AudioSource";
    static void describe(ClassBuilder<AudioSource>& c) {
        c.field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop)
            .field("play_on_awake", &AudioSource::play_on_awake)
            .method("play", &AudioSource::play)
            .method("stop", &AudioSource::stop);
    }

    std::string clip;  // a clip name of the audio device
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; 0 or below holds the sound where it is
    bool loop = false;
    bool play_on_awake = true;  // a source without a clip stays silent

    // Starts the clip from its beginning (again, when already playing). A missing device or
    // an unknown clip logs an error and plays nothing.
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Seconds into the clip (at pitch 1 seconds).
    float time() const { return position_; }

protected:
    void on_activate() override;
    void on_deactivate() override;
    void on_frame() override;

private:
    AudioDevice* device_ = nullptr;  // the device playing it
    float length_ = 0;
    float position_ = 0;
    bool playing_ = false;
};

void add_audio_classes(ClassRegistry& registry);

}  // namespace engine
