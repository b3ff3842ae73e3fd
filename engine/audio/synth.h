#pragma once
// The synthesiser: makes the game's sounds as mono 16-bit PCM from their clip names, so the
// game ships no recordings. Every sound starts and ends at silence, and a looping sound
// (the engines, the spray hiss) joins its end to its start without a seam at any length.
//
//   engine_idle  engine drone rich in harmonics; a source's pitch scales its firing rate
//   rev          the same engine held high and harsh (the launch meter's revving)
//   spray        a steady hiss
//   tire_screech, boost, beep, beep_go, click, backfire   one-shots

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int synth_sample_rate = 44100;

struct Pcm {
    int sample_rate = synth_sample_rate;
    std::vector<std::int16_t> samples;  // mono
};

// The clip names the synthesiser has a sound for.
[[nodiscard]] std::span<const std::string_view> synth_clip_names();
// Whether the named sound is made to be looped.
[[nodiscard]] bool synth_clip_loops(std::string_view clip);

// The named sound, `seconds` long (round(seconds * sample_rate) samples). The same
// arguments always give the same samples. Null, with the reason in `error`, for a name
// without a sound, a length not above 0 or a sample rate below 8000.
[[nodiscard]] std::optional<Pcm> synthesise(std::string_view clip, float seconds, std::string& error,
                                            int sample_rate = synth_sample_rate);

}  // namespace engine
