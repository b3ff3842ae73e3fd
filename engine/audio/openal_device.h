#pragma once
// OpenAlDevice: the audio device of window runs. Plays every playing AudioSource through
// OpenAL Soft with the source's volume, pitch and loop, read again at each frame's drawing.
// Sounds come from the synthesiser, made the first time a clip is played, at the length of
// the clip table. Playback follows the scaled clock like the sources do: a paused game (time
// scale 0) or a pitch of 0 holds the sound.
//
// When no output can be opened (no sound card, a CI machine) it logs one info line and from
// then on behaves as the silent device: the sources keep all their state.

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct OpenAlOptions {
    std::string output;  // an OpenAL device name; empty: the system's default output
};

class OpenAlDevice final : public AudioDevice, public WorldSystem {
public:
    explicit OpenAlDevice(World& world, const OpenAlOptions& options = {});
    ~OpenAlDevice() override;

    // False when playing silently.
    bool has_output() const { return output_ != nullptr; }

    // What the output is doing with a source's sound (tests, diagnostics); none when the
    // source has no voice: it is not playing, its clip has no sound, or there is no output.
    struct VoiceState {
        bool playing = false;  // false: paused, or a one-shot that ran out
        bool looping = false;
        float gain = 0;
        float pitch = 0;
    };
    [[nodiscard]] std::optional<VoiceState> voice(const AudioSource& source) const;
    [[nodiscard]] std::size_t voice_count() const;

    void voice_started(const AudioSource& source) override;
    void voice_stopped(const AudioSource& source) override;
    void draw(World& world) override;

private:
    struct Output;
    World& world_;
    std::unique_ptr<Output> output_;  // null: silent
};

}  // namespace engine
