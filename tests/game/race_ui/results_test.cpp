/*
 * Checks the end-of-race screens inside a loaded race level: the clock text, the results panel
 * with its stored best time, and the banner that leads to the level-complete panel. Race values
 * are written straight into the director, then a panel is activated and its labels are read back.
 * The order matters, because the player's values are taken when the panel is shown, while the
 * opponent's are followed on every frame. The banner is tested by running the level in short
 * stretches and looking at its state between them.
 */
#include "tests/game/race/race_level.h"

#include "engine/ui/image.h"
#include "game/progress/pref_keys.h"

#include <gtest/gtest.h>

namespace {

using race_test::RaceLevel;

// A race time in seconds and the clock text expected for it.
struct ClockCase {
    float time;
    const char* text;
};

class RaceTimeTextTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(RaceTimeTextTest, SecondsModuloSixtyAndHundredths) {
    EXPECT_EQ(game::race_time_text(GetParam().time), GetParam().text);
}

// Hundredths that come out above 99 read 00 and do not carry into the seconds: 3.996 gives 03, not
// 04.
INSTANTIATE_TEST_SUITE_P(Times, RaceTimeTextTest,
                         ::testing::Values(ClockCase{65.25f, "05 : 25"},   // minutes dropped
                                           ClockCase{3.996f, "03 : 00"},   // hundredths above 99
                                           ClockCase{75.5f, "15 : 50"},
                                           ClockCase{12.995f, "12 : 00"},
                                           ClockCase{12.25f, "12 : 25"},
                                           ClockCase{0, "00 : 00"},
                                           ClockCase{9.5f, "09 : 50"}));

// The results panel of a finished level (build index 1).
class ResultsTest : public ::testing::Test {
protected:
    // The director is reached through the level, so loading comes first. A top speed of 7.4 is
    // there to show the padding to two digits, "07".
    void SetUp() override {
        level.load();
        level.director->playerValues.top_Speed = 7.4f;
        level.director->opponentValues.player_Name = "Rival";
    }
    // The time must be set before the activation that reads it. To show a second time, call hide()
    // first, since a panel that is already active is not activated again.
    void show(float race_time) {
        level.director->playerValues.race_Time = race_time;
        level.object("UI/Results").set_active(true);
        level.frame();
    }
    void hide() { level.object("UI/Results").set_active(false); }
    std::string text(const std::string& label) {
        return level.object("UI/Results/" + label).get_component<engine::Text>()->text;
    }

    RaceLevel level;
};

TEST_F(ResultsTest, ShowsThePlayersRecord) {
    show(24.5f);
    EXPECT_EQ(text("PlayerName"), "You");
    EXPECT_EQ(text("PlayerTime"), "24 : 50 sec");
    EXPECT_EQ(text("PlayerSpeed"), "07 KM/H");
    EXPECT_EQ(text("RivalName"), "Rival");
}

TEST_F(ResultsTest, AFasterRaceSetsTheBestAndASlowerOneKeepsIt) {
    show(24.5f);
    EXPECT_EQ(text("Best"), "24 : 50 sec");
    EXPECT_FLOAT_EQ(level.prefs->get_float(game::keys::best_time_key(1), 0), 24.5f);
    hide();
    // 26 s is slower than the stored 24.5 s, so both the label and the pref keep the earlier time.
    show(26);
    EXPECT_EQ(text("Best"), "24 : 50 sec");
    EXPECT_FLOAT_EQ(level.prefs->get_float(game::keys::best_time_key(1), 0), 24.5f);
}

// With no best stored, 31 s is not accepted although 24.5 s is in the test above, so a first time
// must also beat a limit between the two. The key stays absent rather than holding a zero.
TEST_F(ResultsTest, ASlowFirstRaceStoresNothing) {
    show(31);
    EXPECT_EQ(text("Best"), "00 : 00 sec");
    EXPECT_FALSE(level.prefs->has_key(game::keys::best_time_key(1)));
}

TEST_F(ResultsTest, TheOpponentsLabelsKeepCountingOnTheOpenPanel) {
    show(24.5f);
    auto& rival = level.director->opponentValues;
    rival.race_Time = 25.1f;
    rival.top_Speed = 150.4f;
    // The panel stays open here, so a new value can reach the label only through the per-frame
    // update.
    level.frame();
    EXPECT_EQ(text("RivalTime"), "25 : 10 sec");
    EXPECT_EQ(text("RivalSpeed"), "150 KM/H");
    rival.race_Time = 26.75f;
    level.frame();
    EXPECT_EQ(text("RivalTime"), "26 : 75 sec");
    EXPECT_EQ(text("PlayerTime"), "24 : 50 sec");  // read once, when shown
}

TEST(FinishBanner, RevealsThePictureThenHidesItAndShowsThePanel) {
    RaceLevel level;
    level.load();
    auto* banner = level.object("UI/Banner").get_component<game::GameEndingAnim>();
    auto* picture = level.object("UI/Banner").get_component<engine::Image>();
    banner->levelComplete = &level.object("UI/LevelComplete");
    level.object("UI/Banner").set_active(true);
    // Counted from activation, the checks fall at 0.44, 0.54, 0.64, 0.89, 1.19, 3.09 and 3.34 s,
    // on either side of each change.
    level.run(0.44f);
    EXPECT_FALSE(level.active("UI/Banner/Car"));
    level.run(0.1f);
    EXPECT_TRUE(level.active("UI/Banner/Car"));
    EXPECT_EQ(picture->fill_amount(), 1);  // untouched until the reveal starts
    level.run(0.1f);
    EXPECT_TRUE(banner->isLerping);
    // At speed 2 a fill below 0.1 means the reveal began less than 0.05 s ago; 0.25 s later it has
    // gained 0.5.
    EXPECT_LT(picture->fill_amount(), 0.1f);
    level.run(0.25f);  // speed 2: half way
    EXPECT_NEAR(picture->fill_amount(), 0.5f, 0.05f);
    level.run(0.3f);
    EXPECT_EQ(picture->fill_amount(), 1);
    EXPECT_FALSE(banner->isLerping);
    level.run(1.9f);
    EXPECT_FALSE(level.active("UI/Banner/Car2"));
    EXPECT_FALSE(level.active("UI/LevelComplete"));
    level.run(0.25f);
    EXPECT_TRUE(level.active("UI/Banner/Car2"));
    EXPECT_FALSE(picture->enabled());
    EXPECT_TRUE(level.active("UI/LevelComplete"));
}

}  // namespace
