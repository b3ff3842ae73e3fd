/*
 * Plays clips on a silent device and checks when sources count as playing, using game time in
 * place of real sound. The fixture joins a world, a device with a two-clip table and a helper that
 * starts sources; stepping the world moves their playback on. The closing test leaves the fixture
 * aside and checks how faulty clip tables are reported.
 */
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"

#include "engine/core/world.h"
#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // The clips must be in the device before a source starts, since a name missing from the table
    // is reported and not played.
    AudioTest() {
        std::string error;
        auto table = engine::parse_json(
            R"({"clips": [{"name": "Screech", "length": 1}, {"name": "Rev", "length": 0.5}]})", error);
        EXPECT_TRUE(device.load_clips(*table, "sounds/clips.json", error)) << error;
    }
    // The object is inactive while clip and loop are set, because activating it starts playback;
    // on an active object the source would have no clip yet. Callers get a source that is already
    // playing if its clip is known.
    engine::AudioSource& make(std::string clip, bool loop = false) {
        engine::GameObject& object = world.create("Speaker");
        object.set_active(false);
        auto& source = object.add_component<engine::AudioSource>();
        source.clip = std::move(clip);
        source.loop = loop;
        object.set_active(true);
        return source;
    }
    void frames(int n) {
        // An eighth of a second is exact in binary, so adding up frames brings no rounding and the
        // tests can name the exact frame on which a sound ends.
        for (int i = 0; i < n; ++i) world.step(0.125f);
    }
    engine::World world;
    engine::SilentAudioDevice device{world};
};

TEST_F(AudioTest, OneShotStopsAfterLengthOverPitch) {
    struct Case {
        float pitch;
        int frames_playing;  // of 0.125 s
    };
    // Frames are length / pitch / 0.125 s for the one-second clip: 8 at pitch 1, 4 at pitch 2, 16
    // at pitch 0.5. The sound must still play one frame before that and be over on it.
    for (const Case c : {Case{1, 8}, Case{2, 4}, Case{0.5f, 16}}) {
        auto& source = make("Screech");
        source.pitch = c.pitch;
        ASSERT_TRUE(source.is_playing());
        frames(c.frames_playing - 1);
        EXPECT_TRUE(source.is_playing()) << "pitch " << c.pitch;
        frames(1);
        EXPECT_FALSE(source.is_playing()) << "pitch " << c.pitch;
    }
}

TEST_F(AudioTest, LoopPlaysOnAndPauseHoldsTheOneShot) {
    auto& loop = make("Rev", true);
    auto& once = make("Screech");
    frames(19);
    EXPECT_TRUE(loop.is_playing());
    EXPECT_FLOAT_EQ(loop.time(), 0.375f);  // 2.375 s into a 0.5 s loop
    EXPECT_FALSE(once.is_playing());
    // Playing again starts the finished sound from 0. With the time scale at 0, the 20 frames, 2.5
    // s unscaled, must neither move nor end it.
    once.play();
    world.time().scale = 0;
    frames(20);
    EXPECT_TRUE(once.is_playing());
    EXPECT_FLOAT_EQ(once.time(), 0);
    world.time().scale = 1;
    once.stop();
    EXPECT_FALSE(once.is_playing());
}

TEST_F(AudioTest, UnknownClipOrNoDeviceIsReportedAndPlaysNothing) {
    test::ErrorLog log;
    // Activation inside make already tries to play, so this line produces the first report. The
    // second comes from the explicit play in the world without a device; adding a source with no
    // clip there logs nothing.
    auto& source = make("Horn");
    EXPECT_FALSE(source.is_playing());
    engine::World bare;
    engine::GameObject& object = bare.create("Lonely");
    auto& orphan = object.add_component<engine::AudioSource>();
    orphan.clip = "Screech";
    orphan.play();
    EXPECT_FALSE(orphan.is_playing());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_THAT(log.lines[0], HasSubstr("unknown audio clip 'Horn'"));
    EXPECT_THAT(log.lines[1], HasSubstr("no audio device"));
}

TEST(AudioClipTable, BadTablesNameTheEntry) {
    // An entry is named by its index until its name is known, as in "clip 0", and by both after
    // that.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sounds": []})", "expected { \"clips\""},
        {R"({"clips": [{"length": 1}]})", "clip 0"},
        {R"({"clips": [{"name": "A", "length": 1}, {"name": "B"}]})", "clip 1: 'B' needs \"length\""},
        {R"({"clips": [{"name": "A", "length": 1, "volume": 2}]})", "unknown key 'volume'"},
        // A length a float holds as 0, and one past any sound.
        {R"({"clips": [{"name": "A", "length": 1e-50}]})", "'A' needs \"length\": seconds from 0.001 to 3600, found number 1e-50"},
        {R"({"clips": [{"name": "A", "length": 1e300}]})", "found number 1e+300"},
    };
    for (const auto& [json, fault] : cases) {
        std::string error;
        auto doc = engine::parse_json(json, error);
        ASSERT_TRUE(doc) << error;
        EXPECT_FALSE(engine::parse_clip_table(*doc, "sounds/clips.json", error));
        EXPECT_THAT(error, HasSubstr("sounds/clips.json")) << json;
        EXPECT_THAT(error, HasSubstr(fault)) << json;
    }
}

}  // namespace
