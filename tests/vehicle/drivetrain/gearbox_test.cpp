#include "vehicle/drivetrain/gearbox.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/curve.h"
#include "engine/math/mathf.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using vehicle::DriveForce;
using vehicle::Gearbox;

namespace {

// A gearbox with its input link, driving two wheel links that the test turns by hand.
class GearboxTest : public ::testing::Test {
protected:
    GearboxTest() {
        box.gear_ratios = {-3, 0, 3, 2, 1};
        box.final_drive = 4;
        box.engine_torque = 2;  // N·m per unit of drive torque
        box.shift_delay = 0.1f;
        box.wheel_radius = 0.3f;
        input.curve = engine::Curve::ease_in_out(0, 0, 8, 1);  // top at 8000 rpm
        box.outputs = {&left, &right};
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(engine::Time::fixed_step);
    }
    void wheels_turn(float rpm) { left.feedback_rpm = right.feedback_rpm = rpm; }

    engine::World world;
    engine::GameObject& car = world.create("Car");
    engine::GameObject& box_object = world.create("Gearbox", &car);
    Gearbox& box = box_object.add_component<Gearbox>();
    DriveForce& input = box_object.add_component<DriveForce>();
    DriveForce& left = world.create("WheelL", &car).add_component<DriveForce>();
    DriveForce& right = world.create("WheelR", &car).add_component<DriveForce>();
};

TEST_F(GearboxTest, StartsInFirstAndShiftsOnlyToGearsThatExist) {
    tick();
    EXPECT_EQ(box.gear(), Gearbox::first_gear);
    EXPECT_TRUE(box.shift(+1));
    EXPECT_TRUE(box.shift(+1));
    EXPECT_EQ(box.gear(), 4);
    EXPECT_FALSE(box.shift(+1));  // already in top gear
    EXPECT_EQ(box.gear(), 4);
    for (int expected : {3, 2, 1, 0}) {
        EXPECT_TRUE(box.shift(-1));
        EXPECT_EQ(box.gear(), expected);
    }
    EXPECT_FALSE(box.shift(-1));  // reverse is the lowest
}

TEST_F(GearboxTest, NoTorquePassesUntilTheShiftDelayHasRunOutInGameTime) {
    input.rpm = 3000;
    input.torque = 10;
    tick();
    EXPECT_FLOAT_EQ(left.torque, 10 * 2 * 3 * 4 / 2.0f);  // the axle's torque shared by two wheels
    ASSERT_TRUE(box.shift(+1));
    EXPECT_FLOAT_EQ(box.remaining_shift_time(), 0.1f);

    world.time().scale = 0.5f;  // a physics tick every other frame of 0.02 s
    for (int ticks = 0; box.shifting(); ++ticks) {
        const auto steps = world.time().physics_steps;
        while (world.time().physics_steps == steps) world.step(0.02f);
        if (box.shifting()) {
            EXPECT_EQ(left.torque, 0) << "tick " << ticks;
        }
        ASSERT_LT(ticks, 100);
    }
    EXPECT_NEAR(world.time().game, 0.02 + 0.1, 0.011);  // the delay counts scaled time
    EXPECT_FLOAT_EQ(left.torque, 10 * 2 * 2 * 4 / 2.0f);
    EXPECT_FLOAT_EQ(right.torque, left.torque);
}

struct GearCase {
    int gear;
    float wheel_rpm;
    float wheel_torque;   // N·m on each of two wheels, drive torque 10
    float wheel_target;   // the engine's 4000 rpm seen at the wheels
    float engine_feedback;
};

void PrintTo(const GearCase& c, std::ostream* os) { *os << "gear " << c.gear; }

class GearRatioTest : public GearboxTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearRatioTest, HandsOnGearedTorqueAndReportsTheEngineSpeedTheWheelsAllow) {
    const GearCase& c = GetParam();
    tick();
    while (box.gear() > c.gear) ASSERT_TRUE(box.shift(-1));
    while (box.gear() < c.gear) ASSERT_TRUE(box.shift(+1));
    tick(10);  // past the shift
    input.rpm = 4000;
    input.torque = 10;
    wheels_turn(c.wheel_rpm);
    tick();
    EXPECT_FLOAT_EQ(left.torque, c.wheel_torque);
    EXPECT_FLOAT_EQ(right.torque, c.wheel_torque);
    EXPECT_FLOAT_EQ(left.rpm, c.wheel_target);
    EXPECT_FLOAT_EQ(input.feedback_rpm, c.engine_feedback);
    EXPECT_EQ(left.curve, input.curve);
}

INSTANTIATE_TEST_SUITE_P(Gears, GearRatioTest,
                         ::testing::Values(GearCase{2, 100, 120, 4000 / 12.0f, 1200},
                                           GearCase{4, 500, 40, 1000, 2000},
                                           // Reverse: the wheels go backwards, the engine forwards.
                                           GearCase{0, -100, -120, -4000 / 12.0f, 1200},
                                           // Neutral: the engine revs freely.
                                           GearCase{1, 300, 0, 0, 4000}));

TEST_F(GearboxTest, SpeedLimitsFollowTheTopOfTheCurveTheRatiosAndTheWheelRadius) {
    tick();
    ASSERT_EQ(box.speed_limits().size(), 5u);
    // 8000 rpm through 3 × 4 is 666.7 wheel rpm; a 0.3 m wheel covers 2π·0.3 m a turn.
    const float first = 8000 / 12.0f * 2 * engine::pi * 0.3f / 60;
    EXPECT_FLOAT_EQ(box.speed_limits()[2], first);
    EXPECT_FLOAT_EQ(box.speed_limits()[0], first);
    EXPECT_EQ(box.speed_limits()[1], 0);
    EXPECT_FLOAT_EQ(box.speed_limits()[4], first * 3);

    input.curve = engine::Curve::ease_in_out(0, 0, 4, 1);
    EXPECT_FLOAT_EQ(box.speed_limits()[2], first);  // only on request
    box.recompute_speed_limits();
    EXPECT_FLOAT_EQ(box.speed_limits()[2], first / 2);
}

TEST_F(GearboxTest, RaisesGearShiftBeforeAShiftOnlyWhenItsParentIsTaggedAI) {
    tick();
    ASSERT_TRUE(box.shift(+1));
    EXPECT_FALSE(box.GearShift);

    car.set_tag("AI");
    ASSERT_TRUE(box.shift(+1));
    EXPECT_TRUE(box.GearShift);
    box.GearShift = false;
    EXPECT_FALSE(box.shift(+1));  // no gear above: no change, no flag
    EXPECT_FALSE(box.GearShift);
    ASSERT_TRUE(box.shift(-1));
    EXPECT_TRUE(box.GearShift);
}

TEST_F(GearboxTest, AutomaticShiftsUpNearTheTopAndDownWhenLowButNeverBelowFirst) {
    box.automatic = true;
    box.up_shift_at = 0.9f;
    box.down_shift_at = 0.4f;
    tick();
    // Engine feedback = wheel rpm × 12 in first gear.
    wheels_turn(7100.0f / 12);  // below 0.9 × 8000
    tick(2);
    EXPECT_EQ(box.gear(), 2);
    wheels_turn(7300.0f / 12);
    tick(2);  // the first tick reports the feedback, the second acts on it
    EXPECT_EQ(box.gear(), 3);
    tick(2);  // still shifting: holds, although the feedback is still high
    EXPECT_EQ(box.gear(), 3);
    tick(5);
    EXPECT_EQ(box.gear(), 3);  // the same wheel speed is low in third
    wheels_turn(7300.0f / 8);
    tick(2);
    EXPECT_EQ(box.gear(), 4);

    wheels_turn(0);
    tick(30);
    EXPECT_EQ(box.gear(), Gearbox::first_gear);  // down step by step, and no further
}

using test::ErrorLog;

TEST(GearboxSetup, BadSceneValuesAreNamed) {
    struct Case {
        std::vector<float> ratios;
        int start_gear;
        bool with_input;
        const char* message;
    };
    for (const Case& c : {Case{{-3, 0}, 1, true, "at least one forward gear"},
                          Case{{-3, 1, 3}, 2, true, "neutral ratio"},
                          Case{{-3, 0, 3}, 5, true, "start_gear 5"},
                          Case{{-3, 0, 3}, 2, false, "no DriveForce"}}) {
        ErrorLog errors;
        engine::World world;
        auto& object = world.create("Box");
        auto& box = object.add_component<Gearbox>();
        box.gear_ratios = c.ratios;
        box.start_gear = c.start_gear;
        if (c.with_input) object.add_component<DriveForce>();
        world.step(0.02f);
        ASSERT_EQ(errors.lines.size(), 1u) << c.message;
        EXPECT_NE(errors.lines[0].find(c.message), std::string::npos) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find("'Box'"), std::string::npos) << errors.lines[0];
    }
}

}  // namespace
