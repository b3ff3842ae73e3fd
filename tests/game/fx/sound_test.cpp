/*
 * Steps a real world in fixed frames, with a silent audio device, and reads playback position,
 * volume and component fields straight back from the objects. The Sounds fixture loads a table of
 * clip lengths, builds sources inside the world and advances its time. Fade builds on it with a
 * looping speaker whose object starts inactive, so a test can choose the moment the fade begins.
 * Misuse is checked through the lines that an error log collects while the calls run.
 */
#include "game/fx/audio_sound_lerp.h"
#include "game/fx/sound_manager.h"

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

class Sounds : public ::testing::Test {
protected:
    Sounds() {
        std::string error;
        auto table = engine::parse_json(
            R"({"clips": [{"name": "boost", "length": 1.5}, {"name": "spray", "length": 2},
                          {"name": "click", "length": 0.06}]})",
            error);
        EXPECT_TRUE(device.load_clips(*table, "sounds/clips.json", error)) << error;
    }
    // The world owns the new object, so the returned reference is good only while that object
    // exists. With play_on_awake cleared, the source stays silent until something plays it.
    engine::AudioSource& source(std::string name, std::string clip, bool loop = false) {
        engine::GameObject& object = world.create(std::move(name));
        auto& s = object.add_component<engine::AudioSource>();
        s.play_on_awake = false;
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
    void frames(int n, float seconds = 0.1f) {
        for (int i = 0; i < n; ++i) world.step(seconds);
    }
    engine::World world;
    // Built from world, so it must stay declared after it: members are constructed in this order
    // and destroyed in reverse.
    engine::SilentAudioDevice device{world};
};

TEST_F(Sounds, ManagerPlaysFromTheStartAtTheGivenVolumeAndTogglesTheSpray) {
    auto& fire = source("Fire", "boost");
    auto& spray = source("Spray", "spray", true);
    auto& manager = world.create("Sounds").add_component<game::SoundManager>();
    manager.Fire = &fire;
    // Sharing one source with Fire lets AKSound hit a clip already 0.5 s in; the position dropping
    // to 0 proves a restart.
    manager.AK47 = &fire;
    manager.Spray = &spray;
    manager.Click = &source("Click", "click");

    manager.FireSound(0.3f);
    frames(5);
    EXPECT_FLOAT_EQ(fire.time(), 0.5f);
    manager.AKSound(0.8f);
    EXPECT_TRUE(fire.is_playing());
    EXPECT_FLOAT_EQ(fire.volume, 0.8f);
    EXPECT_FLOAT_EQ(fire.time(), 0);

    manager.SpraySound();
    EXPECT_TRUE(spray.is_playing());
    // 30 frames of 0.1 s make 3 s, longer than the 2 s clip, so only looping keeps it playing.
    frames(30);  // a loop: still going
    EXPECT_TRUE(spray.is_playing());
    manager.SpraySound();
    EXPECT_FALSE(spray.is_playing());

    manager.ClickSound();
    EXPECT_TRUE(manager.Click->is_playing());
}

TEST_F(Sounds, ManagerReportsUnsetSourcesAndVolumesOutOfRange) {
    auto& fire = source("Fire", "boost");
    auto& manager = world.create("Sounds").add_component<game::SoundManager>();
    manager.Fire = &fire;
    test::ErrorLog log;
    // A volume above 1 is reported, yet the clip still plays, at 1.
    manager.FireSound(1.5f);
    EXPECT_TRUE(fire.is_playing());
    EXPECT_FLOAT_EQ(fire.volume, 1);
    manager.SpraySound();
    manager.ClickSound();
    manager.AKSound(0.5f);
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_THAT(log.lines[0], HasSubstr("Fire volume 1.5 is outside 0 to 1"));
    EXPECT_THAT(log.lines[1], HasSubstr("'Sounds': Spray is not set"));
    EXPECT_THAT(log.lines[2], HasSubstr("Click is not set"));
    EXPECT_THAT(log.lines[3], HasSubstr("AK47 is not set"));
}

class Fade : public Sounds {
protected:
    Fade() : speaker(source("Speaker", "spray", true)) {
        // Deactivated before the fading component is added, so that the later set_active(true) is
        // what starts the fade.
        speaker.game_object().set_active(false);
        lerp = &speaker.game_object().add_component<game::Audio_SoundLerp>();
    }
    engine::AudioSource& speaker;
    game::Audio_SoundLerp* lerp = nullptr;
};

// Frames of 0.1 s: five physics ticks each, all reading the frame's game time.
TEST_F(Fade, FadesOutOverTwoSecondsAndRestartsOnEachActivation) {
    speaker.game_object().set_active(true);
    EXPECT_EQ(lerp->A_Source.get(), &speaker);
    EXPECT_TRUE(lerp->_isLerping);
    frames(5);
    // 0.5 s of a 2 s fade from full volume: 1 - 0.5 / 2 = 0.75.
    EXPECT_NEAR(speaker.volume, 0.75f, 1e-4f);
    // Paused: no physics ticks, the volume holds.
    world.time().scale = 0;
    frames(10);
    EXPECT_NEAR(speaker.volume, 0.75f, 1e-4f);
    world.time().scale = 1;

    speaker.game_object().set_active(false);
    speaker.game_object().set_active(true);
    frames(1);
    // Back to 1 - 0.1 / 2, not a continuation from 0.75. The next 18 frames reach 1.9 s, and one
    // more ends the fade.
    EXPECT_NEAR(speaker.volume, 0.95f, 1e-4f);
    frames(18);
    EXPECT_NEAR(speaker.volume, 0.05f, 1e-4f);
    EXPECT_TRUE(lerp->_isLerping);
    frames(1);
    EXPECT_FLOAT_EQ(speaker.volume, 0);
    EXPECT_FALSE(lerp->_isLerping);
    speaker.volume = 0.6f;  // once over, it lets the volume be
    frames(5);
    EXPECT_FLOAT_EQ(speaker.volume, 0.6f);
}

TEST_F(Fade, ObjectWithoutASourceIsReported) {
    test::ErrorLog log;
    engine::GameObject& bare = world.create("Bare");
    bare.set_active(false);
    bare.add_component<game::Audio_SoundLerp>();
    bare.set_active(true);
    frames(3);
    // One line after three frames: the missing source is reported once, not on every step.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("'Bare': the object has no AudioSource"));
}

}  // namespace
