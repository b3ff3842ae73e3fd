/*
 * Runs two opponent components on bare cars in a small world with physics. One test follows the
 * recorder, which writes time and top speed into the director's opponentValues; the other lets a
 * driver reach a waypoint and move the shared target on. Both go through statics of GameManager,
 * which the fixture clears afterwards.
 */
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/race/ai_controller.h"
#include "game/race/custom_follow_ai.h"
#include "game/race/game_manager.h"
#include "vehicle/ai/waypoint.h"
#include "vehicle/chassis/vehicle.h"

#include <gtest/gtest.h>

namespace {

using game::GameManager;

class OpponentTest : public ::testing::Test {
protected:
    // The statics outlive this fixture's world, and the next test must not find references to its
    // objects.
    void TearDown() override {
        GameManager::GM = nullptr;
        GameManager::_target = nullptr;
    }
    engine::World world;
    engine::PhysicsSystem physics{world};
};

// The recorder adds scaled time only: a paused race adds nothing to the opponent's time.
TEST_F(OpponentTest, RecorderCountsScaledTimeAndTheTopSpeedFigure) {
    auto& director = world.create("Director").add_component<GameManager>();
    GameManager::GM = &director;
    engine::GameObject& car = world.create("Opponent");
    auto& body = car.add_component<engine::Rigidbody>();
    // Without gravity the velocity stays at 20 along z, and falling can't add to the top speed.
    body.use_gravity = false;
    car.add_component<vehicle::Vehicle>();
    auto& recorder = car.add_component<game::AI_Controller>();
    world.step(0.02f);
    // Clearing this flag starts the recording; 50 steps of 0.02 s then add up to 1 s.
    recorder.raceCompleted = false;
    body.set_velocity({0, 0, 20});
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    EXPECT_NEAR(director.opponentValues.race_Time, 1.0f, 1e-4);
    EXPECT_NEAR(director.opponentValues.top_Speed, 20 * 2.23694f * 1.5f, 1e-3);
    world.time().scale = 0;
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    EXPECT_NEAR(director.opponentValues.race_Time, 1.0f, 1e-4);
    recorder.raceCompleted = true;
    world.time().scale = 1;
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    EXPECT_NEAR(director.opponentValues.race_Time, 1.0f, 1e-4);
}

// Every CustomFollowAI heads for the one race target and moves it on for all.
TEST_F(OpponentTest, ReachingAWaypointMovesTheSharedRaceTarget) {
    engine::GameObject& second = world.create("Second");
    second.transform().local_position = {0, 0, 200};
    auto& next = second.add_component<vehicle::Waypoint>();
    engine::GameObject& first = world.create("First");
    // The waypoint is only 3 away from the car at the origin, near enough to count as reached in
    // the first step.
    first.transform().local_position = {0, 0, 3};
    auto& here = first.add_component<vehicle::Waypoint>();
    here.next_point = &next;
    GameManager::_target = &first;

    engine::GameObject& car = world.create("Car");
    car.add_component<engine::Rigidbody>().use_gravity = false;
    car.add_component<vehicle::Vehicle>();
    auto& driver = car.add_component<game::CustomFollowAI>();
    world.step(0.02f);
    EXPECT_EQ(GameManager::_target.get(), &second);
    EXPECT_EQ(driver.targetWaypoint.get(), &next);
}

}  // namespace
