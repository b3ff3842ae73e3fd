/*
 * Sends cars over the finish of a loaded level and checks who wins, what is paid, how the car is
 * braked and what the progress bars show. The fixture starts the race before it takes the car
 * pointers, so its tests begin with a race under way. The tutorial test builds a level with its
 * own options, and the contact prompt test needs only a bare world with a wall and a car.
 */
#include "tests/game/race/race_level.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "game/race/ai_controller.h"
#include "game/progress/pref_keys.h"

#include <gtest/gtest.h>

namespace {

using game::GameManager;
using race_test::RaceLevel;

// A raced level: both cars released, the clock running.
class FinishLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        level.load();
        level.run(0.5f);  // the intro pause hands the cars to the distance display
        level.start();
        player = level.car();
        opponent = level.director->Enemy_Car.get();
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can dereference
        // both pointers.
        ASSERT_TRUE(player && opponent);
    }
    float drag(engine::GameObject* car) const { return car->get_component<engine::Rigidbody>()->drag; }
    int coins() const { return level.prefs->get_int(game::keys::CoinsGame, 0); }
    const std::string& banner_picture() { return level.object("UI/Banner").get_component<engine::Image>()->sprite; }

    RaceLevel level;
    engine::GameObject* player = nullptr;
    engine::GameObject* opponent = nullptr;
};

TEST_F(FinishLineTest, PlayerFirstWinsPaysAtOnceAndTheOpponentKeepsRecordingUntilItCrosses) {
    level.cross(*player);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_FALSE(game::TriggerSystem::Timer);
    EXPECT_FALSE(level.active("UI/InGame"));
    EXPECT_FALSE(level.active("UI/Meter"));
    EXPECT_TRUE(level.active("Gantry/Lights"));
    EXPECT_FALSE(level.active("Gantry/Board"));
    EXPECT_EQ(coins(), 200);
    auto* recorder = opponent->get_component<game::AI_Controller>();
    EXPECT_FALSE(recorder->raceCompleted);

    level.run(1);
    level.cross(*opponent);
    // AI_Won is true here although the player won, so the flag alone doesn't tell who came first.
    EXPECT_TRUE(level.director->AI_Won);
    EXPECT_TRUE(recorder->raceCompleted);
    // Together with the second above, this passes the 2 s after which the banner follows the
    // player's crossing.
    level.run(1.1f);
    EXPECT_EQ(banner_picture(), "win");
    EXPECT_EQ(coins(), 200);
}

TEST_F(FinishLineTest, OpponentFirstThenPlayerFails) {
    level.cross(*opponent);
    // An opponent crossing first neither ends the game nor stops the clock; both wait for the
    // player.
    EXPECT_FALSE(GameManager::GameOver);
    EXPECT_TRUE(game::TriggerSystem::Timer);
    level.run(0.5f);
    level.cross(*player);
    level.run(2.1f);
    EXPECT_TRUE(level.active("UI/Banner"));
    EXPECT_EQ(banner_picture(), "lose");
    EXPECT_EQ(coins(), 0);
}

TEST_F(FinishLineTest, EveryCrossingBrakesTheCarButOnlyTheFirstDecides) {
    level.cross(*player);
    // A crossing sets the drag to 0, and it then climbs by 1 every 0.75 s: 1 after 0.76 s, 2 after
    // 1.51 s.
    EXPECT_EQ(drag(player), 0);
    level.run(0.76f);
    EXPECT_EQ(drag(player), 1);
    level.run(0.75f);
    EXPECT_EQ(drag(player), 2);
    level.cross(*player);  // rolled back in and crossed again
    EXPECT_EQ(drag(player), 0);
    EXPECT_EQ(coins(), 200);
    // A count of 1 shows that the second crossing started no second end sequence.
    EXPECT_EQ(level.world.scheduler().running(*level.director, "LevelComplete_Co"), 1);
    // 20 s would hold 26 steps of 0.75 s, so a drag of 19 shows that the climb has a ceiling.
    level.run(20);
    EXPECT_EQ(drag(player), 19);
}

TEST_F(FinishLineTest, BarsAndPlaceFollowTheCarsAndFreezeAtThePlayersCrossing) {
    level.run(0.1f);  // both at their start: equal, empty bars
    auto& place = *level.object("UI/Position").get_component<engine::Text>();
    auto& suffix = *level.object("UI/Suffix").get_component<engine::Text>();
    // A tie counts as second; the player must be strictly ahead for "1st".
    EXPECT_EQ(place.text + suffix.text, "2nd");

    player->transform().set_position({0, 0, 200});
    level.run(0.04f);
    EXPECT_EQ(place.text + suffix.text, "1st");
    auto* player_bar = level.object("UI/PlayerBar").get_component<engine::Image>();
    // The player's run is 400 long, so z = 200 fills half the bar.
    EXPECT_NEAR(player_bar->fill_amount(), 0.5f, 1e-4);

    // Both at the finish point: full bars tie.
    player->transform().set_position({0, 0, 400});
    opponent->transform().set_position({0, 0, 400});
    level.run(0.04f);
    EXPECT_EQ(place.text + suffix.text, "2nd");

    player->transform().set_position({0, 0, 300});
    level.run(0.04f);
    const float frozen = player_bar->fill_amount();
    // Setting the flag by hand tests the freeze without braking or coins. A bar that still
    // followed the car would drop from 0.75 to 0.25.
    GameManager::GameOver = true;
    player->transform().set_position({0, 0, 100});
    level.run(0.1f);
    EXPECT_EQ(player_bar->fill_amount(), frozen);
}

TEST(TutorialFinish, CrossingMarksTheTutorialDoneAndShowsTheTutorialBanner) {
    RaceLevel level({.tutorial = true});
    level.load("10");
    level.start();
    level.cross(*level.car());
    EXPECT_EQ(level.prefs->get_int(game::keys::Tutorial_, 0), 1);
    EXPECT_EQ(level.prefs->get_int(game::keys::CoinsGame, 0), 0);
    level.run(2.1f);
    // The tutorial's banner comes from its own coroutine, still running 2.1 s after the crossing.
    EXPECT_EQ(level.world.scheduler().running(*level.director, "waitForTutorialComplete"), 1);
    level.run(2.0f);
    EXPECT_TRUE(level.active("UI/Banner"));
    EXPECT_EQ(level.object("UI/Banner").get_component<game::GameEndingAnim>()->levelComplete.get(),
              &level.object("UI/Tutorial"));
}

TEST(ContactPrompt, ShowsItsPromptOnlyForThePlayersCar) {
    engine::World world;
    engine::GameObject& prompt = world.create("Prompt");
    prompt.set_active(false);
    auto& wall = world.create("Wall").add_component<game::OnCollision>();
    wall.Prompt = &prompt;
    engine::GameObject& car = world.create("Car");
    car.add_component<engine::Rigidbody>();
    // The collider sits on an untagged child while the Rigidbody and the tag are on the parent, so
    // the prompt depends on the tag being read from the body's object.
    auto& collider = world.create("Body", &car).add_component<engine::BoxCollider>();

    car.set_tag("AI");
    engine::World::send_contact_enter(wall, {&collider, {}, {}, 1});
    EXPECT_FALSE(prompt.active_self());
    car.set_tag("Player");  // the body's object is what the contact reports
    engine::World::send_contact_enter(wall, {&collider, {}, {}, 1});
    EXPECT_TRUE(prompt.active_self());
}

}  // namespace
