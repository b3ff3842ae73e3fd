/*
 * Drives a complete car in a physics world and judges it by positions, velocities and wheel
 * readings. SetUp lays the road, and a test then builds the car, often through settle, which also
 * lets it come to rest. From there the test sets inputs on the Vehicle and torques on the rear
 * links, advances time with run or single steps, and reads the result. The wheels' ground contact
 * switch is static and so shared between tests, which is why it is cleared after each one.
 * RollOverTest reuses the same fixture for a table of fixed poses.
 */
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/wheel.h"
#include "vehicle/drivetrain/drive_force.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using vehicle::DriveForce;
using vehicle::DrivingAssist;
using vehicle::Vehicle;
using vehicle::Wheel;

namespace {

constexpr float dt = engine::Time::fixed_step;

// A 1200 kg box car with four wheels, rear-wheel drive, on a long flat road.
class ChassisTest : public ::testing::Test {
protected:
    engine::World world;
    engine::PhysicsSystem physics{world};
    // body, car and assist point at the car built last; build_car overwrites them.
    Rigidbody* body = nullptr;
    Vehicle* car = nullptr;
    DrivingAssist* assist = nullptr;
    std::vector<Wheel*> wheels;       // front left, front right, rear left, rear right
    std::vector<DriveForce*> drives;  // rear left, rear right

    void SetUp() override {
        GameObject& road = world.create("Road");
        road.add_component<engine::PlaneCollider>().size = {40, 4000};
        // A 4000 m length centred at z = 1900 runs from -100 to 3900, which leaves the room ahead
        // of a car starting near z = 0.
        road.transform().local_position = {0, 0, 1900};
    }
    // The switch is a static pointer that tests aim at a local bool. Left set, it would dangle
    // once the test returned and reach into the next one.
    void TearDown() override { Wheel::ground_contact_switch = nullptr; }

    // Appends to wheels and drives without clearing them, so a test that builds a second car must
    // empty both first. The index i decides a wheel's role: 0 and 1 steer, 2 and 3 are driven and
    // take the hand brake.
    void build_car(Vec3 at, engine::Quat rotation = {}) {
        GameObject& root = world.create("Car");
        root.transform().local_position = at;
        root.transform().local_rotation = rotation;
        root.add_component<engine::BoxCollider>().size = {1.8f, 0.8f, 4.2f};
        body = &root.add_component<Rigidbody>();
        body->mass = 1200;
        body->center_of_mass = {0, -0.2f, 0};
        car = &root.add_component<Vehicle>();
        // With this off, holding the brake keeps the car standing, which the braking test relies
        // on. A test that wants reversing turns it on after the car is built.
        car->brake_is_reverse = false;
        assist = &root.add_component<DrivingAssist>();
        const Vec3 mounts[] = {{-0.8f, -0.2f, 1.35f}, {0.8f, -0.2f, 1.35f}, {-0.8f, -0.2f, -1.35f}, {0.8f, -0.2f, -1.35f}};
        const char* names[] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            GameObject& w = world.create(names[i], &root);
            w.transform().local_position = mounts[i];
            if (i >= 2) drives.push_back(&w.add_component<DriveForce>());
            Wheel& wheel = w.add_component<Wheel>();
            if (i < 2) wheel.max_steer_angle = 30;
            if (i >= 2) wheel.hand_brake_torque = 4000;
            wheels.push_back(&wheel);
        }
    }
    // The car resting on the road.
    void settle(float seconds = 3) {
        build_car({0, 0.9f, 0});
        run(seconds);
    }
    void run(float seconds) {
        // Rounds instead of truncating, because a float quotient can land just below the whole
        // number and cost a tick.
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) world.step(dt);
    }
    // Tests set the torque once and let it act over the following run, so they call drive(0)
    // before they brake.
    void drive(float torque_per_wheel) {
        for (DriveForce* d : drives) d->torque = torque_per_wheel;
    }
    Vec3 position() const { return body->game_object().transform().position(); }
    // Zero along +z and positive towards +x, the car's right. A forward of (1, 0, 1) gives 45
    // degrees.
    float heading_degrees() const {
        const Vec3 f = body->game_object().transform().forward();
        return std::atan2(f.x, f.z) * 180 / 3.14159265f;
    }
};

TEST_F(ChassisTest, SettlesOnItsSpringsWithoutJitterOrCreep) {
    settle(4);
    EXPECT_EQ(car->grounded_wheels(), 4);
    const Vec3 start = position();
    float largest_step = 0;
    for (int i = 0; i < 100; ++i) {
        const Vec3 before = position();
        world.step(dt);
        largest_step = std::max(largest_step, engine::distance(before, position()));
    }
    std::printf("[ figures  ] rest height %.4f m, largest move per step at rest %.2e m, drift in 2 s %.2e m\n",
                position().y, largest_step, engine::distance(start, position()));
    // The two limits catch different faults. Jitter can shake back and forth with no net drift,
    // while a creep of just under 1e-5 m a tick would pass here yet add up to nearly 1e-3 m over
    // 100 ticks, ten times the drift allowed below.
    EXPECT_LT(largest_step, 1e-5f);
    EXPECT_LT(engine::distance(start, position()), 1e-4f);
    EXPECT_LT(engine::length(body->velocity()), 1e-3f);
    // Each wheel carries about a quarter of the weight.
    for (Wheel* w : wheels) EXPECT_NEAR(w->load(), 1200 * 9.81f / 4, 1200 * 9.81f * 0.05f) << w->game_object().name();
}

TEST_F(ChassisTest, ConstantRearTorqueAcceleratesStraightFromRest) {
    settle();
    const Vec3 start = position();
    drive(600);
    run(10);
    const Vec3 end = position();
    const float drift = std::fabs(end.x - start.x);
    std::printf("[ figures  ] 10 s at 2 x 600 N.m: %.1f m/s after %.1f m, lateral drift %.2e m, heading %.2e deg, "
                "rear spin %.0f rpm, feedback %.0f rpm\n",
                car->forward_speed(), end.z - start.z, drift, heading_degrees(), wheels[2]->rpm(), drives[0]->feedback_rpm);
    // 1200 N.m at 0.35 m pushes 1200 kg at about 2.9 m/s².
    EXPECT_GT(car->forward_speed(), 25);
    // 1200 / 0.35 / 1200 is 2.86 m/s², or 28.6 m/s after 10 s without losses. The range from 25 to
    // 30 leaves room for some loss but not for extra push.
    EXPECT_LT(car->forward_speed(), 30);
    EXPECT_LT(drift, 0.01f);
    EXPECT_LT(std::fabs(heading_degrees()), 0.05f);
    EXPECT_EQ(car->grounded_wheels(), 4);
    // The link reports the wheel's own spin, which rolls with the road.
    EXPECT_FLOAT_EQ(drives[0]->feedback_rpm, wheels[2]->rpm());
    // Spin times radius is the speed of the tyre's rim; the tolerance allows for the small slip
    // that carries the drive force.
    EXPECT_NEAR(wheels[2]->spin() * wheels[2]->radius, car->forward_speed(), 0.5f);
}

TEST_F(ChassisTest, BrakingStopsTheCarWithoutGoingBackwardsAndHoldsIt) {
    settle();
    drive(1500);
    run(8);
    drive(0);
    const float from = car->forward_speed();
    const float z0 = position().z;
    car->brake_input = 1;
    // Each start value gives way to the first real reading: 1e9 is above any wheel spin, and -1
    // marks that the car has not stopped yet.
    float farthest = z0, slowest_wheel = 1e9f, stop_time = -1;
    // The loop goes on after the car has stopped, so the later checks also cover holding it there.
    for (int i = 0; i < 500; ++i) {
        world.step(dt);
        farthest = std::max(farthest, position().z);
        for (Wheel* w : wheels) slowest_wheel = std::min(slowest_wheel, w->spin());
        // Tick i has already run at this point, hence i + 1. Only the first crossing is kept.
        if (stop_time < 0 && car->speed() < 0.01f) stop_time = (i + 1) * dt;
    }
    std::printf("[ figures  ] braking from %.1f m/s: stopped after %.2f s in %.1f m, rocked back %.1f mm\n", from,
                stop_time, position().z - z0, (farthest - position().z) * 1000);
    // Without real speed to lose, the stopping figures below would prove nothing.
    ASSERT_GT(from, 20);
    EXPECT_GT(stop_time, 0);
    EXPECT_LT(stop_time, 6);
    // The wheels never turn backwards; the body only rocks back on its springs as it stops.
    EXPECT_GE(slowest_wheel, 0);
    EXPECT_LT(farthest - position().z, 0.03f);
    EXPECT_LT(car->speed(), 1e-3f);
}

TEST_F(ChassisTest, BrakeAsReverseStartsReversingOnlyOnceStopped) {
    settle();
    // Must follow settle, because build_car switches it off.
    car->brake_is_reverse = true;
    drive(1500);
    run(4);
    drive(0);
    car->brake_input = 1;
    run(0.1f);
    EXPECT_FALSE(car->reversing());  // still braking from speed
    // The brake stays down throughout, so the same held pedal first stops the car and then starts
    // it backwards.
    run(8);
    EXPECT_TRUE(car->reversing());
    car->brake_input = 0;
    car->accel_input = 1;
    run(0.1f);
    EXPECT_FALSE(car->reversing());
}

TEST_F(ChassisTest, HandBrakeLocksTheRearWheels) {
    settle();
    // Only the body is given speed. The front wheels have to be spun up by the road within the 0.2
    // s below, while the rear ones must stay at exactly zero.
    body->set_velocity({0, 0, 10});
    car->ebrake_input = 1;
    run(0.2f);
    EXPECT_EQ(wheels[2]->spin(), 0);
    EXPECT_EQ(wheels[3]->spin(), 0);
    EXPECT_GT(wheels[0]->spin(), 0);
    run(5);
    EXPECT_LT(car->speed(), 0.01f);
}

TEST_F(ChassisTest, BurnoutSpinsTheDrivenWheelsWhileTheBrakeHoldsTheOthers) {
    settle();
    car->accel_input = 1;
    car->brake_input = 1;
    drive(1500);
    run(1);
    EXPECT_NEAR(car->burnout(), 1, 0.01f);
    EXPECT_EQ(wheels[0]->spin(), 0);
    // At a radius of 0.35 m, 50 rad/s is 17.5 m/s at the rim, while the car itself must stay below
    // 0.5 m/s.
    EXPECT_GT(wheels[2]->spin(), 50);
    EXPECT_GT(wheels[2]->forward_slip(), 10);
    EXPECT_LT(car->speed(), 0.5f);
}

TEST_F(ChassisTest, GroundedWheelsCountsTheRoadTheAirAndTheSwitch) {
    build_car({0, 10, 0});
    // In 0.1 s the car falls only about 5 cm from 10 m, so the wheels are still far from the road.
    run(0.1f);
    EXPECT_EQ(car->grounded_wheels(), 0) << "in the air";
    run(4);
    EXPECT_EQ(car->grounded_wheels(), 4) << "on the road";
    const float ride_height = position().y;

    bool race_running = false;
    // A null pointer, as in the other tests, leaves contact on. Pointing at false cuts it even for
    // wheels that are on the road.
    Wheel::ground_contact_switch = &race_running;
    run(2);
    EXPECT_EQ(car->grounded_wheels(), 0) << "switch off";
    for (Wheel* w : wheels) EXPECT_EQ(w->load(), 0);
    // With no wheel force the body sits on the road on its own box.
    EXPECT_LT(position().y, ride_height - 0.1f);
    // Changing the bool is enough, since the wheels look through the pointer as they run. The car
    // must then lift itself off its box, back to its former height.
    race_running = true;
    run(2);
    EXPECT_EQ(car->grounded_wheels(), 4) << "switch on again";
    EXPECT_NEAR(position().y, ride_height, 0.01f);
}

TEST_F(ChassisTest, WheelsSpinInTheAirWithTheSwitchOffAndPushNothing) {
    // Set before settle, so the car comes down on its box and the wheels never carry it.
    bool race_running = false;
    Wheel::ground_contact_switch = &race_running;
    settle();
    const Vec3 at = position();
    drive(300);
    run(1);
    EXPECT_GT(wheels[2]->spin(), 0);
    EXPECT_NEAR(position().z, at.z, 1e-3);  // no drive force reaches the road
}

// A wheel's visual hangs at the contact along the suspension and turns where a renderer draws the
// world; with nothing drawing it is left where the scene put it.
TEST_F(ChassisTest, TheVisualIsPosedOnlyWhereTheWorldIsDrawn) {
    for (const bool drawn : {false, true}) {
        // build_car appends, so without this wheels[0] would still be the first car's wheel in the
        // second pass.
        wheels.clear();
        drives.clear();
        world.set_drawn(drawn);
        // The first car stays in the world, so the second is placed 20 m further on to keep them
        // apart.
        build_car({0, 0.9f, drawn ? 20.0f : 0.0f});
        GameObject& shown = world.create("Visual", &wheels[0]->game_object());
        wheels[0]->visual = &shown;
        // wheels[0] is a steered wheel, so a drawn visual must turn even though the car stands
        // still.
        car->steer_input = 1;
        run(1);
        world.set_drawn(false);
        if (drawn) {
            // The position is relative to the wheel object, so a negative y means hanging below
            // the mount.
            EXPECT_LT(shown.transform().local_position.y, -0.1f);
            EXPECT_NE(shown.transform().local_rotation, (engine::Quat{}));
        } else {
            EXPECT_EQ(shown.transform().local_position, (Vec3{0, 0, 0}));
            EXPECT_EQ(shown.transform().local_rotation, (engine::Quat{}));
        }
    }
}

TEST_F(ChassisTest, SteeringRightTurnsRight) {
    settle();
    drive(600);
    // The car needs some speed first, as steered wheels turn it only while it rolls.
    run(3);
    car->steer_input = 1;
    run(1);
    EXPECT_GT(heading_degrees(), 10);
    EXPECT_GT(position().x, 0.5f);
}

TEST_F(ChassisTest, StableAt300KmhAndNoTunnellingThroughTheRoad) {
    settle();
    const float rest = position().y;
    // 300 km/h along the road: once the wheels have spun up it runs flat on four wheels.
    body->set_velocity({0, 0, 83.3f});
    drive(400);
    // At 83.3 m/s a wheel of 0.35 m radius has to reach about 238 rad/s, starting from rest.
    run(3);
    // Both start at the resting height, so the spread checked below also limits how far the car
    // rides above or below it.
    float low = rest, high = rest;
    int airborne_ticks = 0;
    for (int i = 0; i < 100; ++i) {
        world.step(dt);
        low = std::min(low, position().y);
        high = std::max(high, position().y);
        if (car->grounded_wheels() < 4) ++airborne_ticks;
    }
    std::printf("[ figures  ] at %.0f km/h: ride height %.4f to %.4f m (rest %.4f)\n", car->speed() * 3.6f, low, high,
                rest);
    EXPECT_GT(car->speed(), 80);
    EXPECT_EQ(airborne_ticks, 0);
    EXPECT_LT(high - low, 0.01f);
    EXPECT_LT(std::fabs(position().x), 0.05f);
    // A hard drop onto the road at 300 km/h, down and along: the body stays above it.
    body->move_to(position() + Vec3{0, 6, 0}, {});
    // At 0.02 s a tick the car drops about 1.7 m per step, more than the 0.8 m height of its box,
    // so it could skip past the surface between two ticks.
    body->set_velocity({0, -83.3f, 83.3f});
    float lowest = position().y;
    for (int i = 0; i < 100; ++i) {
        world.step(dt);
        lowest = std::min(lowest, position().y);
    }
    EXPECT_GT(lowest, 0.0f);  // the body's centre never passes the surface
    EXPECT_NEAR(position().y, rest, 0.05f);
}

struct RollCase {
    const char* name;
    Vec3 euler;
    bool rolled;
};

class RollOverTest : public ChassisTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollOverTest, RolledOverWhenLyingOnItsSideOrRoof) {
    const RollCase& c = GetParam();
    build_car({0, 5, 0}, engine::from_euler(c.euler));
    // A kinematic body keeps the pose it was given, so the result depends on the angles alone and
    // not on a fall.
    body->is_kinematic = true;
    run(0.1f);
    EXPECT_EQ(assist->rolled_over(), c.rolled);
}

// The poses bracket the limit: a 30 degree roll, even with yaw mixed in, is still upright, while
// 80 degrees of pitch counts as rolled over just as a 90 degree roll does.
INSTANTIATE_TEST_SUITE_P(Poses, RollOverTest,
                         ::testing::Values(RollCase{"Upright", {0, 0, 0}, false}, RollCase{"Tilted30", {0, 40, 30}, false},
                                           RollCase{"OnItsSide", {0, 0, 90}, true},
                                           RollCase{"NoseDown", {80, 0, 0}, true},
                                           RollCase{"OnItsRoof", {0, 0, 180}, true}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ChassisTest, AnUpsideDownCarLandsOnItsRoofAndStaysRolledOver) {
    // From 2 m up the car lands on its box with the wheels pointing at the sky, so none may count
    // as grounded.
    build_car({0, 2, 0}, engine::from_euler({0, 0, 180}));
    run(4);
    EXPECT_TRUE(assist->rolled_over());
    EXPECT_EQ(car->grounded_wheels(), 0);
}

}  // namespace
