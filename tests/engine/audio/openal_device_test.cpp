/*
 * Checks that OpenAL voices mirror the audio sources of a world, and that the device falls back to
 * silent playback when its output cannot be opened. Each test builds its device on the fixture's
 * world, loads the clip table, then makes sources; changes to pitch, volume or time scale reach a
 * voice at the next world step, while stopping a source frees its voice at once. LogLines records
 * messages where a test counts them. The order of device, table and source matters, because a
 * source starts to play as soon as its object is activated.
 */
#include "engine/audio/openal_device.h"
#include "engine/audio/audio_source.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::HasSubstr;

namespace {

// Every log line while alive.
class LogLines {
public:
    // The destructor clears the observer and does not put an earlier one back, so use one LogLines
    // at a time.
    LogLines() { engine::log::set_observer(&LogLines::observe, this); }
    ~LogLines() { engine::log::set_observer(nullptr, nullptr); }
    // The observer holds this object's address; a copy would not be registered, yet its destructor
    // would cut off the original.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    std::vector<std::string> info, errors;

private:
    // Static because the log takes a plain function and a pointer, which is cast back to the
    // object here. Lines are stored as strings of their own, since a string_view does not keep its
    // text alive.
    static void observe(bool is_error, std::string_view line, void* self) {
        auto& log = *static_cast<LogLines*>(self);
        (is_error ? log.errors : log.info).emplace_back(line);
    }
};

class OpenAl : public ::testing::Test {
protected:
    // OpenAL Soft's output that plays to nowhere, so these run on machines without sound.
    // It is chosen when OpenAL first starts, which no other test in this program does.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    // "horn" is in the table but has no synthesised sound, which the test for a clip without a
    // sound relies on.
    void load(engine::AudioDevice& device) {
        std::string error;
        auto table = engine::parse_json(
            R"({"clips": [{"name": "engine_idle", "length": 0.5}, {"name": "beep", "length": 0.25},
                          {"name": "horn", "length": 1}]})",
            error);
        ASSERT_TRUE(table) << error;
        ASSERT_TRUE(device.load_clips(*table, "sounds/clips.json", error)) << error;
    }
    engine::AudioSource& make(std::string clip, bool loop) {
        engine::GameObject& object = world.create("Speaker");
        object.set_active(false);
        auto& source = object.add_component<engine::AudioSource>();
        source.clip = std::move(clip);
        source.loop = loop;
        object.set_active(true);
        return source;
    }
    // Being a fixture member, the world outlives the devices that the tests create as locals.
    engine::World world;
};

TEST_F(OpenAl, VoicesFollowTheirSourcesEachFrame) {
    engine::OpenAlDevice device(world);
    ASSERT_TRUE(device.has_output());
    load(device);
    auto& engine_sound = make("engine_idle", true);
    // A voice is read as it stands at the moment of the call, so the test asks again after each
    // step.
    auto voice = device.voice(engine_sound);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->playing);
    EXPECT_TRUE(voice->looping);

    engine_sound.pitch = 1.6f;
    engine_sound.volume = 0.4f;
    world.step(0.02f);
    voice = device.voice(engine_sound);
    ASSERT_TRUE(voice);
    EXPECT_FLOAT_EQ(voice->pitch, 1.6f);
    EXPECT_FLOAT_EQ(voice->gain, 0.4f);

    // Volume outside 0..1 is held to it; a pitch of 0 and a paused game hold the sound.
    const struct {
        // The first four values are inputs; heard_pitch and gain are what the voice should report
        // after one step.
        float pitch, volume, time_scale;
        bool playing;
        float heard_pitch, gain;
    } cases[] = {
        {1, 3, 1, true, 1, 1},    {0.8f, -1, 0.5f, true, 0.4f, 0}, {0, 1, 1, false, 0.4f, 1},
        {1, 1, 0, false, 0.4f, 1}, {1.2f, 0.7f, 1, true, 1.2f, 0.7f},
    };
    // The rows share one voice and depend on their order. Pitch is multiplied by the time scale,
    // so row two is heard at 0.8 * 0.5 = 0.4; the two held rows after it keep that 0.4, because a
    // held voice is not given a new pitch. Gain still follows the volume while held, and the last
    // row plays on at 1.2.
    for (const auto& c : cases) {
        engine_sound.pitch = c.pitch;
        engine_sound.volume = c.volume;
        world.time().scale = c.time_scale;
        world.step(0.02f);
        voice = device.voice(engine_sound);
        ASSERT_TRUE(voice);
        EXPECT_EQ(voice->playing, c.playing) << "pitch " << c.pitch << ", scale " << c.time_scale;
        EXPECT_FLOAT_EQ(voice->pitch, c.heard_pitch) << "pitch " << c.pitch << ", scale " << c.time_scale;
        EXPECT_FLOAT_EQ(voice->gain, c.gain) << "volume " << c.volume;
    }

    engine_sound.stop();
    EXPECT_FALSE(device.voice(engine_sound));
    EXPECT_EQ(device.voice_count(), 0u);
}

TEST_F(OpenAl, OneShotsEndWithTheirSourcesAndVoicesAreReused) {
    engine::OpenAlDevice device(world);
    load(device);
    auto& beep = make("beep", false);
    ASSERT_TRUE(device.voice(beep));
    // Three steps make 0.3 s, past the beep's 0.25 s, so source and voice should both have ended
    // without a call to stop.
    for (int i = 0; i < 3; ++i) world.step(0.1f);
    EXPECT_FALSE(beep.is_playing());
    EXPECT_FALSE(device.voice(beep));
    // Deactivating the object gives the voice back and activating it starts the sound anew, each
    // without a world step. Repeating the round would show a voice that leaks, as the count would
    // rise above 1.
    for (int round = 0; round < 3; ++round) {
        beep.play();
        beep.play();  // again while playing: still one voice
        EXPECT_EQ(device.voice_count(), 1u);
        beep.game_object().set_active(false);
        EXPECT_EQ(device.voice_count(), 0u);
        beep.game_object().set_active(true);
        EXPECT_EQ(device.voice_count(), 1u);
        beep.stop();
    }
}

TEST_F(OpenAl, ClipWithoutASoundIsReportedOnceAndStillTracked) {
    engine::OpenAlDevice device(world);
    load(device);
    // Created after the table is loaded, so the count covers just the playing. The sound is
    // started twice, by activation in make and by play, yet one error is expected.
    LogLines log;
    auto& horn = make("horn", false);
    horn.play();
    EXPECT_TRUE(horn.is_playing());
    EXPECT_FALSE(device.voice(horn));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr("no sound is made for clip 'horn'"));
}

TEST_F(OpenAl, WithoutAnOutputItPlaysSilentlyAndSaysSoOnce) {
    // Must exist before the device, whose constructor writes the message being counted.
    LogLines log;
    engine::OpenAlDevice device(world, {.output = "no such sound card"});
    EXPECT_FALSE(device.has_output());
    ASSERT_EQ(log.info.size(), 1u);
    EXPECT_THAT(log.info[0], HasSubstr("'no such sound card'"));
    EXPECT_THAT(log.info[0], HasSubstr("playing silently"));
    load(device);

    auto& engine_sound = make("engine_idle", true);
    auto& beep = make("beep", false);
    // After 0.3 s the loop of 0.5 s stands at 0.3 and the beep of 0.25 s is over: timing goes on
    // as with an output, though no voices exist.
    for (int i = 0; i < 3; ++i) world.step(0.1f);
    EXPECT_TRUE(engine_sound.is_playing());
    EXPECT_FLOAT_EQ(engine_sound.time(), 0.3f);
    EXPECT_FALSE(beep.is_playing());
    EXPECT_FALSE(device.voice(engine_sound));
    EXPECT_EQ(device.voice_count(), 0u);
    EXPECT_EQ(world.service<engine::AudioDevice>(), &device);
    EXPECT_EQ(log.info.size(), 1u);
    EXPECT_TRUE(log.errors.empty());
}

// Two worlds with their own outputs (each its own OpenAL context) do not mix up voices.
TEST_F(OpenAl, TwoOutputsKeepTheirOwnVoices) {
    engine::World other;
    engine::OpenAlDevice first(world), second(other);
    load(first);
    load(second);
    auto& here = make("engine_idle", true);
    // This object is active from the start and gets its clip afterwards, so unlike a source from
    // make it has to be played explicitly.
    engine::GameObject& there_object = other.create("Speaker");
    auto& there = there_object.add_component<engine::AudioSource>();
    there.clip = "engine_idle";
    there.play();
    here.volume = 0.25f;
    there.volume = 0.75f;
    // Each device updates its voices in its own world's step, so both worlds must move before the
    // gains are compared.
    world.step(0.02f);
    other.step(0.02f);
    ASSERT_TRUE(first.voice(here) && second.voice(there));
    EXPECT_FLOAT_EQ(first.voice(here)->gain, 0.25f);
    EXPECT_FLOAT_EQ(second.voice(there)->gain, 0.75f);
    EXPECT_FALSE(first.voice(there));
}

}  // namespace
