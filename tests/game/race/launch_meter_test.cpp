#include "tests/game/race/race_level.h"

#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/image.h"
#include "game/race/car_inputs_custom.h"

#include <gtest/gtest.h>

namespace {

using game::GameManager;
using game::Needle_Rotate;
using race_test::RaceLevel;

// The level's launch meter, window 300..330 (read back), during the countdown.
class LaunchMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        level.load();
        meter = level.object("UI/Meter/Launch/Needle").get_component<Needle_Rotate>();
        ASSERT_NE(meter, nullptr);
        // Before the race the driver input writes Perfect_Prompt too; here only the meter does.
        level.object("Car").get_component<game::Car_Inputs_Custom>()->set_enabled(false);
    }
    void hold(int frames) {
        level.director->Accelerate_Pressed = true;
        for (int i = 0; i < frames; ++i) level.frame();
    }
    void release(int frames) {
        level.director->Accelerate_Pressed = false;
        for (int i = 0; i < frames; ++i) level.frame();
    }
    const std::string& needle() { return level.object("UI/Meter/Needle").get_component<engine::Image>()->sprite; }
    const std::string& indicator() { return level.object("UI/Meter/Indicator").get_component<engine::Image>()->sprite; }
    bool smoking() { return level.object("Smoke/Left").get_component<engine::ParticleSystem>()->is_playing(); }

    RaceLevel level;
    Needle_Rotate* meter = nullptr;
};

TEST_F(LaunchMeterTest, AtRestTheRevSoundIdlesWithoutSmokeOrWindow) {
    level.frame();
    EXPECT_EQ(meter->Accelerate_Value, 0);
    EXPECT_FLOAT_EQ(level.object("UI/Meter/Launch/Needle").get_component<engine::AudioSource>()->pitch, 0.75f);
    EXPECT_FALSE(smoking());
    EXPECT_FALSE(GameManager::Perfect_Prompt);
    EXPECT_FALSE(level.director->Perfect_Accelerate);
}

TEST_F(LaunchMeterTest, FullDeflectionTakes150FramesEachWay) {
    hold(149);
    EXPECT_GT(meter->CurrentValue, Needle_Rotate::full_revs);
    hold(1);
    EXPECT_EQ(meter->CurrentValue, Needle_Rotate::full_revs);
    EXPECT_NEAR(meter->Accelerate_Value, 285, 1e-3);
    EXPECT_NEAR(level.object("UI/Meter/Launch/Needle").get_component<engine::AudioSource>()->pitch, 1.75f, 1e-4);
    release(150);
    EXPECT_EQ(meter->CurrentValue, 0);
}

struct NeedleCase {
    int frames_held;         // 0.5° a frame: read-back 360 − frames / 2
    bool perfect;
    const char* needle;      // sprite, "" when unchanged from the set-up
    const char* indicator;   // "" hidden
};

void PrintTo(const NeedleCase& c, std::ostream* os) { *os << c.frames_held << " frames"; }

class NeedleWindowTest : public LaunchMeterTest, public ::testing::WithParamInterface<NeedleCase> {};

TEST_P(NeedleWindowTest, NeedleAndIndicatorTellTheLaunchWindow) {
    const NeedleCase& c = GetParam();
    hold(c.frames_held);
    EXPECT_EQ(level.director->Perfect_Accelerate, c.perfect);
    EXPECT_EQ(GameManager::Perfect_Prompt, c.perfect);
    if (*c.needle) {
        EXPECT_EQ(needle(), c.needle);
    }
    EXPECT_EQ(indicator(), c.indicator);
    EXPECT_EQ(level.active("UI/Meter/Indicator"), *c.indicator != 0);
    EXPECT_TRUE(smoking());
}

INSTANTIATE_TEST_SUITE_P(ReadBack, NeedleWindowTest,
                         ::testing::Values(NeedleCase{2, false, "", ""},  // 359: far too few revs
                                           NeedleCase{50, false, "blue", "early"},    // 335: a little too few
                                           NeedleCase{100, true, "green", "perfect"}, // 310: inside 300..330
                                           NeedleCase{130, false, "red", "late"}));   // 295: too many

// A needle exactly on an edge of the window (300 or 330 read back) is outside it.
class WindowEdgeTest : public LaunchMeterTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowEdgeTest, ANeedleOnTheEdgeIsNotInTheWindow) {
    const int edge = GetParam();
    hold(2 * (360 - edge) - 1);  // half a degree short of the edge
    hold(1);
    ASSERT_EQ(meter->Accelerate_Value, float(edge));
    EXPECT_FALSE(level.director->Perfect_Accelerate);
    EXPECT_FALSE(GameManager::Perfect_Prompt);
}

INSTANTIATE_TEST_SUITE_P(Edges, WindowEdgeTest, ::testing::Values(300, 330));

TEST_F(LaunchMeterTest, CameraShakeGrowsWithTheReadBackAngle) {
    EXPECT_FLOAT_EQ(meter->initialShakeValue, 0.01f);
    hold(20);  // read-back 350
    auto* shake = level.object("Rig/Mount/MainCamera").get_component<game::HDK_CameraShake>();
    // Set in the frame tick, then decayed by the shake's own late tick.
    EXPECT_NEAR(shake->shake, 0.01f * 350 / 40 - engine::Time::fixed_step * shake->decreaseFactor, 1e-5);
}

}  // namespace
