/*
 * Checks the samples that synthesise produces for each clip name: length, loudness, quiet ends,
 * smooth loops and repeatability. Most tests walk the list of names that the synth itself reports,
 * so a new sound is covered without a change here. The last test covers requests that are refused
 * with an error text.
 */
#include "engine/audio/synth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using ::testing::HasSubstr;

namespace {

// The largest 16-bit sample; the loudness and silence limits below are fractions of it.
constexpr int full_scale = 32767;

// Samples are widened to int before abs, so -32768 gives 32768 and shows up as over full scale. No
// samples give 0.
int peak(const engine::Pcm& pcm) {
    int most = 0;
    for (std::int16_t s : pcm.samples) most = std::max(most, std::abs(int(s)));
    return most;
}

// Every sound at lengths that do and do not hold whole cycles of its tones.
TEST(Synth, EverySoundHasItsLengthHeadroomAndSilentEnds) {
    for (std::string_view clip : engine::synth_clip_names()) {
        // The rate is passed explicitly, so the sample count must follow it: 0.25 s at 22050 is
        // 5512.5, rounded to 5513.
        for (float seconds : {0.06f, 0.25f, 1.3f, 2.0f}) {
            const std::string what = std::string(clip) + " at " + std::to_string(seconds) + " s";
            std::string error;
            auto pcm = engine::synthesise(clip, seconds, error, 22050);
            ASSERT_TRUE(pcm) << what << ": " << error;
            EXPECT_EQ(pcm->sample_rate, 22050);
            EXPECT_EQ(pcm->samples.size(), std::size_t(std::lround(seconds * 22050))) << what;
            // Loud, yet never at full scale (no clipping).
            EXPECT_LT(peak(*pcm), full_scale) << what;
            EXPECT_GT(peak(*pcm), full_scale / 2) << what;
            // No click when it starts or stops, nor when a loop comes round.
            EXPECT_LT(std::abs(pcm->samples.front()), full_scale / 50) << what;
            // A fiftieth of full scale is 655, small enough that the jump from or to silence is
            // not heard as a click.
            EXPECT_LT(std::abs(pcm->samples.back()), full_scale / 50) << what;
        }
    }
}

// A seam shows as a jump far above the sound's usual step from sample to sample.
TEST(Synth, LoopsComeRoundWithoutAJump) {
    int loops = 0;
    for (std::string_view clip : engine::synth_clip_names()) {
        if (!engine::synth_clip_loops(clip)) continue;
        ++loops;
        for (float seconds : {0.5f, 1.3f, 2.0f}) {
            std::string error;
            auto pcm = engine::synthesise(clip, seconds, error);
            ASSERT_TRUE(pcm) << error;
            const auto& s = pcm->samples;
            double steps = 0;
            // The differences are taken in int, so two far-apart samples cannot overflow 16 bits.
            for (std::size_t i = 1; i < s.size(); ++i) steps += std::abs(s[i] - s[i - 1]);
            const double usual = steps / double(s.size() - 1);
            // When a loop repeats, the last sample is followed by the first, so that difference
            // has to be smaller than the sound's own average step.
            EXPECT_LT(std::abs(s.front() - s.back()), usual) << clip << " at " << seconds << " s";
        }
    }
    // Without this count the test would pass with nothing checked if no clip were marked as a
    // loop.
    EXPECT_EQ(loops, 3);  // engine_idle, rev, spray
}

TEST(Synth, SameArgumentsSameSamplesAndOtherSoundsDiffer) {
    std::string error;
    auto first = engine::synthesise("tire_screech", 1.25f, error);
    // Another sound is made between the two equal calls, so state carried over from one call to
    // the next would show as a difference.
    auto rev = engine::synthesise("rev", 0.5f, error);
    auto again = engine::synthesise("tire_screech", 1.25f, error);
    ASSERT_TRUE(first && rev && again) << error;
    EXPECT_EQ(first->samples, again->samples);
    // Same length as the screech, so the inequality cannot come from the sample count.
    auto idle = engine::synthesise("engine_idle", 1.25f, error);
    ASSERT_TRUE(idle) << error;
    EXPECT_NE(idle->samples, first->samples);
}

TEST(Synth, RefusesWhatItCannotMake) {
    const struct {
        const char* clip;
        float seconds;
        int rate;
        const char* fault;
    } cases[] = {
        {"horn", 1, 44100, "no sound is made for clip 'horn'"},
        {"beep", 0, 44100, "clip 'beep': cannot make 0"},
        {"beep", std::nanf(""), 44100, "clip 'beep'"},
        {"beep", 1, 100, "at 100 samples a second"},
    };
    // NaN compares false with any number, so a simple "too short" or "too long" test would let it
    // through; it needs refusing as well as 0 and the unusable rate.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::synthesise(c.clip, c.seconds, error, c.rate)) << c.fault;
        EXPECT_THAT(error, HasSubstr(c.fault));
    }
}

}  // namespace
