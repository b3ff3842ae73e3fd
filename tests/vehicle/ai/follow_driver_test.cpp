/*
 * Drives a car with a follow driver in a small physics world, one fixed step at a time, and checks
 * what the driver decides and where the car ends up. SetUp lets the car settle before any driver
 * exists; each test then calls add_driver() with a target position and ticks the world. Most
 * checks read the driver's public state or the vehicle's inputs, since the car has no engine to
 * move it. The reset tests also check its position and velocity.
 */
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/ai/follow_driver.h"
#include "vehicle/ai/waypoint.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/wheel.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Vec3;
using vehicle::FollowDriver;

namespace {

constexpr float dt = engine::Time::fixed_step;
// Walls go on this layer and the driver's viewBlockMask holds just its bit, so both must use the
// same constant.
constexpr int wall_layer = 8;

// A car resting on a road, facing +z, with a follow driver and a target object.
class FollowDriverTest : public ::testing::Test {
protected:
    engine::World world;
    // Declared after world because it is constructed from it, and so destroyed before it.
    engine::PhysicsSystem physics{world};
    GameObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    vehicle::Vehicle* vp = nullptr;
    FollowDriver* driver = nullptr;
    GameObject* target = nullptr;

    void SetUp() override {
        GameObject& road = world.create("Road");
        road.add_component<engine::PlaneCollider>().size = {400, 400};
        car = &world.create("Car");
        car->transform().local_position = {0, 0.9f, 0};
        car->add_component<engine::BoxCollider>().size = {1.8f, 0.8f, 4.2f};
        body = &car->add_component<engine::Rigidbody>();
        body->mass = 1200;
        vp = &car->add_component<vehicle::Vehicle>();
        car->add_component<vehicle::DrivingAssist>();
        const Vec3 mounts[] = {{-0.8f, -0.2f, 1.35f}, {0.8f, -0.2f, 1.35f}, {-0.8f, -0.2f, -1.35f}, {0.8f, -0.2f, -1.35f}};
        for (const Vec3& m : mounts) {
            GameObject& w = world.create("Wheel", car);
            w.transform().local_position = m;
            w.add_component<vehicle::Wheel>();
        }
        target = &world.create("Target");
        run(1);  // settle on the springs
    }

    // The car is inactive while the driver is added, so the driver first becomes active with its
    // target and mask already set. The returned reference lets a test change more settings before
    // the first tick.
    FollowDriver& add_driver(Vec3 target_at) {
        target->transform().set_position(target_at);
        car->set_active(false);
        driver = &car->add_component<FollowDriver>();
        driver->target = target;
        driver->viewBlockMask = engine::layer_bit(wall_layer);
        car->set_active(true);
        return *driver;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
    // Rounds because the float quotient may fall just under a whole number, where a plain cast
    // would lose a step.
    void run(float seconds) { tick(int(std::lround(seconds / dt))); }
    GameObject& wall(Vec3 at) {
        GameObject& w = world.create("Wall");
        w.set_layer(wall_layer);
        w.transform().local_position = at;
        w.add_component<engine::BoxCollider>().size = {4, 4, 0.5f};
        return w;
    }
};

// The first tick records the target at x = 0. The target then moves to x = 10, z = 30, so the line
// from the car crosses z = 15 at x = 5, the middle of the wall, and the old point must be kept.
TEST_F(FollowDriverTest, AHiddenTargetIsSteeredAtWhereItWasLastSeen) {
    add_driver({0, 1, 30});
    tick();
    EXPECT_TRUE(driver->targetVisible);
    EXPECT_NEAR(driver->targetPoint.z, 30, 1e-4);
    wall({5, 1, 15});  // across the line of sight to the target's new place
    target->transform().set_position({10, 1, 30});
    tick();
    EXPECT_FALSE(driver->targetVisible);
    EXPECT_NEAR(driver->targetPoint.x, 0, 1e-4);
    EXPECT_NEAR(driver->targetPoint.z, 30, 1e-4);
}

TEST_F(FollowDriverTest, AMovingTargetIsLedByOneSecondOfItsVelocity) {
    auto& rb = target->add_component<engine::Rigidbody>();
    // Without gravity the velocity stays 10 along z, so one second of lead is 10 units.
    rb.use_gravity = false;
    add_driver({0, 5, 50});
    rb.set_velocity({0, 0, 10});
    const float seen_at = target->transform().position().z;  // the driver looks before the step moves it
    tick();
    EXPECT_NEAR(driver->targetPoint.z - seen_at, 10, 1e-3);
}

TEST_F(FollowDriverTest, FollowDistanceZeroIsCloseOnlyAtTheTargetAndNeverForAWaypoint) {
    add_driver({0, 1, 20});
    tick();
    EXPECT_FALSE(driver->close);
    target->transform().set_position(car->transform().position());
    tick();
    EXPECT_TRUE(driver->close);
    // The target stays where it was and gains a Waypoint, so that component alone must turn close
    // off.
    target->add_component<vehicle::Waypoint>().radius = 0;
    tick();
    EXPECT_FALSE(driver->close);
}

TEST_F(FollowDriverTest, ACarStandingWithTheTargetBehindReversesThenIsPlacedOnTheSecondAttempt) {
    add_driver({0, 1, -30});
    tick();
    EXPECT_EQ(driver->reverseAttempts, 1);
    // The attempt starts at 1 s and is already counted down by one step within the same tick.
    EXPECT_NEAR(driver->reverseTime, 1 - dt, 1e-5);
    EXPECT_FLOAT_EQ(vp->steer_input, -1);  // target dead behind: steerDot 0 reverses to the left
    EXPECT_FLOAT_EQ(vp->accel_input, 0);
    // Reversing is asked for through the brake input, with the throttle at 0.
    EXPECT_FLOAT_EQ(vp->brake_input, 1);
    // The car cannot move (no engine): when the attempt runs out the second one starts; the
    // reset routine clears the count at once and, after that tick's physics step, places the
    // car at the target point.
    int ticks = 0;
    // Waits for zero because the count is cleared in the tick that starts the second attempt, so 2
    // is not seen here. The limit of 200 ends the loop if no reset comes.
    while (driver->reverseAttempts != 0 && ticks < 200) {
        tick();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 50, 1);  // one attempt of 1 s, give or take the float countdown
    EXPECT_NEAR(car->transform().position().z, driver->targetPoint.z, 1e-3f);
    EXPECT_EQ(body->velocity(), Vec3{});
}

// Five seconds leave room for several attempts of 1 s. The count must pass 2, where the previous
// test's car is placed, while the car stays near z = 0 and not at the target's -30.
TEST_F(FollowDriverTest, NegativeResetCountNeverPlacesTheCar) {
    add_driver({0, 1, -30}).resetReverseCount = -1;
    run(5);
    EXPECT_GT(driver->reverseAttempts, 2);
    EXPECT_NEAR(car->transform().position().z, 0, 0.5f);
}

TEST_F(FollowDriverTest, ACarOnItsRoofIsRightedAfterThreeSeconds) {
    add_driver({0, 1, 30});
    // Upside down with a heading of 30 degrees; righting must remove the roll and keep the
    // heading.
    car->get_component<engine::Rigidbody>()->move_to({0, 1.2f, 0}, engine::from_euler({0, 30, 180}));
    // Righted after the physics step of the first tick past 3 s on the roof.
    int ticks = 0;
    float height = 0;
    while (driver->rolledOverTime <= driver->rollResetTime && ticks < 400) {
        // Sampled before each tick, so after the loop it holds the height just before the car was
        // righted, which the check below expects to be raised by 1.
        height = car->transform().position().y;
        tick();
        ++ticks;
    }
    ASSERT_LT(ticks, 400);
    EXPECT_NEAR(ticks * dt, 3.0f, 0.2f);  // it lands at once, then lies there
    EXPECT_NEAR(car->transform().position().y, height + 1, 0.05f);
    EXPECT_EQ(body->velocity(), Vec3{});
    EXPECT_NEAR(car->transform().euler_angles().z, 0, 0.1f);
    EXPECT_NEAR(car->transform().euler_angles().y, 30, 1.0f);
}

TEST_F(FollowDriverTest, ASlowerWaypointHalvesTheThrottleAndBrakesForTwoSeconds) {
    GameObject& next = world.create("Next");
    next.transform().local_position = {0, 1, 100};
    auto& slow = next.add_component<vehicle::Waypoint>();
    slow.speed = 0.5f;
    auto& here = target->add_component<vehicle::Waypoint>();
    // The target is placed 5 ahead, inside this radius, so the first tick passes the waypoint and
    // moves on to the next one.
    here.radius = 10;
    here.next_point = &slow;
    add_driver({0, 1, 5});
    tick();
    EXPECT_EQ(driver->target.get(), &next);
    EXPECT_FLOAT_EQ(driver->speed, 0.5f);
    EXPECT_NEAR(driver->brakeTime, 2 - dt, 1e-5);
    // The brake follows the remaining time and fades: with a step of 0.02 s it would be 1.98 × 0.2
    // = 0.396, then 1.96 × 0.2 = 0.392 a tick later.
    EXPECT_NEAR(vp->brake_input, (2 - dt) * 0.2f, 1e-5);
    EXPECT_FLOAT_EQ(vp->accel_input, 0.5f);
    tick();
    EXPECT_NEAR(vp->brake_input, (2 - 2 * dt) * 0.2f, 1e-5);
}

}  // namespace
