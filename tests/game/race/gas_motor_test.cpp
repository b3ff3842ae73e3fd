/*
 * Exercises the engine component alone, then as part of a whole drivetrain. In most tests the
 * driver's input is written to the Vehicle and the wheels' answer to the output's feedback_rpm;
 * the world is stepped, and the motor's pitch, target speed and torque are read. New feedback
 * takes a tick to arrive, so checks that depend on it come at least two frames after it is
 * written. The road test lets real wheels and a gearbox produce the feedback instead, and the last
 * test removes one required part at a time.
 */
#include "game/race/gas_motor.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/wheel.h"
#include "vehicle/drivetrain/drive_force.h"
#include "vehicle/drivetrain/gearbox.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using game::GasMotor;
using vehicle::DriveForce;
using vehicle::Gearbox;

namespace {

// A car held still above a road, its four wheels reaching the road; the test switches
// their ground contact as the race does. The engine's output is a bare link whose
// feedback the test writes, and the transmission sits beside it (first in tick order, as
// on the cars).
class GasMotorTest : public ::testing::Test {
protected:
    GasMotorTest() {
        vehicle::Wheel::ground_contact_switch = &contact;
        road.add_component<engine::PlaneCollider>().size = {20, 20};
        car.transform().local_position = {0, 0.2f, 0};
        // Kinematic, so no torque moves the car; the boost and reverse tests rely on it standing
        // still.
        car.add_component<engine::Rigidbody>().is_kinematic = true;
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.2f, 1.2f}) {
                auto& wheel = world.create("Wheel", &car);
                wheel.transform().local_position = {x, 0.3f, z};
                wheel.add_component<vehicle::Wheel>();
            }
        gearbox_object.add_component<DriveForce>();
        // The dip formulas of the shift tests are evaluated with this same 0.5 s.
        gearbox.shift_delay = 0.5f;
        motor.transmission = &gearbox;
        motor.outputDrives = {&output};
        motor.boost_particles = {&particles};
    }
    // The switch is a static pointer to this fixture's contact member. Left set, it would make the
    // wheels of later tests, such as the road test below, read a destroyed object.
    ~GasMotorTest() override { vehicle::Wheel::ground_contact_switch = nullptr; }

    // One frame of one physics tick.
    void frame() { world.step(engine::Time::fixed_step); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The wheels allow `rpm` from now on (the engine sees it after its next tick).
    void feedback(float rpm) { output.feedback_rpm = rpm; }
    void grounded(bool on) {
        contact = on;
        frame();
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on.
        ASSERT_EQ(car_state.grounded_wheels(), on ? 4 : 0);
    }

    bool contact = false;
    // Members are initialised in declaration order, so the world has to come before the physics
    // system and all the objects created in it.
    engine::World world;
    engine::PhysicsSystem physics{world};
    engine::GameObject& road = world.create("Road");
    engine::GameObject& car = world.create("Car");
    vehicle::Vehicle& car_state = car.add_component<vehicle::Vehicle>();
    engine::GameObject& gearbox_object = world.create("Gearbox", &car);
    Gearbox& gearbox = gearbox_object.add_component<Gearbox>();
    engine::GameObject& engine_object = world.create("Engine", &car);
    GasMotor& motor = engine_object.add_component<GasMotor>();
    DriveForce& drive = engine_object.add_component<DriveForce>();
    DriveForce& output = world.create("Out", &car).add_component<DriveForce>();
    engine::GameObject& particles = world.create("Particles", &car);
};

TEST_F(GasMotorTest, FindsItsDriveAndTakesTheTopOfTheTorqueCurve) {
    motor.torqueCurve = engine::Curve::ease_in_out(0, 0, 6.5f, 1);
    frame();
    EXPECT_EQ(motor.targetDrive.get(), &drive);
    // The curve's horizontal axis is in thousands of rpm: its last key, 6.5, becomes maxRPM, and
    // 3000 rpm is looked up at 3.
    EXPECT_FLOAT_EQ(motor.maxRPM, 6.5f);
    EXPECT_EQ(output.curve, motor.torqueCurve);
}

// The default curve tops out at 8000 rpm: engine pitch = feedback / 8000 at full throttle.
TEST_F(GasMotorTest, EnginePitchIsFeedbackOverTheTopOfTheCurve) {
    grounded(true);
    car_state.accel_input = 1;
    for (float rpm : {0.0f, 2000.0f, 6000.0f, 8000.0f}) {
        feedback(rpm);
        // The first frame takes in the feedback and the second turns it into pitch; after one
        // frame the pitch would still belong to the previous rpm.
        frames(2);
        EXPECT_FLOAT_EQ(motor.engine_pitch, rpm / 8000) << rpm;
    }
}

TEST_F(GasMotorTest, ReleasingTheAcceleratorOnTheGroundHalvesThePitchAtOnce) {
    grounded(true);
    car_state.accel_input = 1;
    feedback(6000);
    frames(3);
    ASSERT_FLOAT_EQ(motor.engine_pitch, 0.75f);
    car_state.accel_input = 0;
    // On the ground the factor falls to 0.5 within a single frame, with no decay: 0.75 × 0.5 =
    // 0.375.
    frame();
    EXPECT_FLOAT_EQ(motor.engine_pitch, 0.375f);
    EXPECT_FLOAT_EQ(motor.pitch_factor, 0.5f);
}

TEST_F(GasMotorTest, AirborneWithoutThrottleThePitchDecaysTowardsZero) {
    grounded(false);  // before the start no wheel reports ground
    feedback(6000);
    frames(2);
    float expected = 0.75f;
    for (int i = 0; i < 120; ++i) {
        // air_pitch is taken before the frame and lerped towards 0 by half the step, so each frame
        // multiplies it by 1 − fixed_step / 2. Starting from the motor's own value each time keeps
        // rounding errors from piling up over 120 frames.
        const float air = motor.air_pitch;
        frame();
        expected = 0.75f * engine::lerp(air, 0, engine::Time::fixed_step * 0.5f);
        ASSERT_FLOAT_EQ(motor.engine_pitch, expected) << "frame " << i;
    }
    EXPECT_LT(motor.engine_pitch, 0.75f * 0.98f);
    // Throttle (or ground) brings it back at once.
    car_state.accel_input = 1;
    frame();
    EXPECT_FLOAT_EQ(motor.engine_pitch, 0.75f);
}

struct DipCase {
    bool pitch_increase;
    // Gives the expected pitch factor from the time left in the shift and the full shift delay.
    float (*dip)(float remaining, float delay);
};

// gtest finds this by argument-dependent lookup and prints the word in place of the raw bytes of
// the struct.
void PrintTo(const DipCase& c, std::ostream* os) { *os << (c.pitch_increase ? "sine" : "square"); }

class ShiftDipTest : public GasMotorTest, public ::testing::WithParamInterface<DipCase> {};

TEST_P(ShiftDipTest, PitchDipsWhileAShiftRunsAndIsFullAfterIt) {
    motor.pitchIncreaseBetweenShift = GetParam().pitch_increase;
    grounded(true);
    car_state.accel_input = 1;
    feedback(6000);
    frames(2);
    ASSERT_TRUE(gearbox.shift(+1));
    int dipped = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        // The gearbox ticks before the motor, so the time read after the frame is the one the
        // motor has just used.
        const float t = gearbox.remaining_shift_time();
        const float dip = t > 0 ? GetParam().dip(t, 0.5f) : 1.0f;
        ASSERT_NEAR(motor.engine_pitch, 0.75f * dip, 1e-5f) << "remaining " << t;
        // Without this count the loop would also pass if no shift ran, because the expected factor
        // would be 1 in every frame.
        if (dip < 0.999f) ++dipped;
    }
    EXPECT_GE(dipped, 20);
    EXPECT_FALSE(motor.shifting);
    EXPECT_FLOAT_EQ(motor.engine_pitch, 0.75f);
}

// With d = 0.5 the square shape starts at 0.25 / 0.5 = 0.5 and sinks towards 0, being 0.02 with
// 0.1 s left, then jumps to full when the shift ends. The sine shape is near 0 at both ends and
// reaches 1 halfway, with 0.25 s left.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShiftDipTest,
    ::testing::Values(DipCase{false, [](float rem, float d) { return std::min(d, rem * rem) / d; }},
                      DipCase{true, [](float rem, float d) { return std::sin(engine::pi * rem / d); }}));

TEST_F(GasMotorTest, FeedbackAboveTheTargetSpeedGivesNoTorque) {
    grounded(true);
    car_state.accel_input = 0.5f;  // the default input curve gives 0.5: target 4000 rpm
    feedback(3000);
    frames(2);
    EXPECT_FLOAT_EQ(drive.rpm, 4000);
    const float below = drive.torque;
    EXPECT_FLOAT_EQ(below, motor.torqueCurve.evaluate(3));
    // 4500 rpm is above the 4000 rpm target. The torque becomes exactly 0 rather than negative, so
    // the motor doesn't brake the wheels through this path.
    feedback(4500);
    frames(2);
    EXPECT_EQ(drive.torque, 0);
    EXPECT_EQ(output.torque, 0);
}

TEST_F(GasMotorTest, WithoutInputNoPowerIsDemanded) {
    grounded(true);
    feedback(0);
    frames(3);
    EXPECT_EQ(drive.rpm, 0);
    EXPECT_EQ(drive.torque, 0);
}

TEST_F(GasMotorTest, InertiaAndTimeScaleSetHowFastSpeedFollowsTheTarget) {
    grounded(true);
    car_state.accel_input = 1;
    // With inertia 0.5 each tick closes half the gap to the 8000 rpm target: 0 to 4000, then 4000
    // to 6000. At half time scale the factor is 0.25, which gives 6000 + 0.25 × 2000 = 6500.
    motor.inertia = 0.5f;
    frame();
    EXPECT_FLOAT_EQ(drive.rpm, 4000);
    frame();
    EXPECT_FLOAT_EQ(drive.rpm, 6000);
    // At half scale one step covers only half a physics tick of game time, so the loop waits for
    // the first tick that changes the speed.
    world.time().scale = 0.5f;  // factor (1 - 0.5) × 0.5
    while (drive.rpm == 6000) frame();
    EXPECT_FLOAT_EQ(drive.rpm, 6500);
}

TEST_F(GasMotorTest, EngineOffStopsSpeedTorqueAndShifting) {
    grounded(true);
    car_state.accel_input = 1;
    feedback(2000);
    frames(3);
    ASSERT_GT(drive.rpm, 0);
    // A shift is put under way first, so that switching the engine off has a running shift to
    // cancel. Speed, torque and shift all have to end within one frame.
    ASSERT_TRUE(gearbox.shift(+1));
    frame();
    ASSERT_TRUE(motor.shifting);
    motor.engine_on = false;
    frame();
    EXPECT_EQ(drive.rpm, 0);
    EXPECT_EQ(drive.torque, 0);
    EXPECT_FALSE(motor.shifting);
}

TEST_F(GasMotorTest, TwoOutputsWithDividePowerThreeGetAnEighthEachAndAveragedFeedback) {
    DriveForce& second = world.create("Out2", &car).add_component<DriveForce>();
    motor.outputDrives = {&output, &second};
    grounded(true);
    car_state.accel_input = 1;
    output.feedback_rpm = 2000;
    second.feedback_rpm = 4000;
    // With two outputs each receives the torque divided by 2³ = 8, not by 2, while the speed is
    // passed on undivided. Feedback goes the other way as a mean: (2000 + 4000) / 2 = 3000.
    frames(2);
    ASSERT_GT(drive.torque, 0);
    EXPECT_FLOAT_EQ(output.torque, drive.torque / 8);
    EXPECT_FLOAT_EQ(second.torque, drive.torque / 8);
    EXPECT_FLOAT_EQ(second.rpm, drive.rpm);
    EXPECT_FLOAT_EQ(drive.feedback_rpm, 3000);
}

TEST_F(GasMotorTest, NoReverseClampsNegativeInput) {
    grounded(true);
    car_state.accel_input = -1;
    frame();
    // actualAccel keeps the raw input and actual_input holds what the motor acts on. The clamp
    // touches only the second, and canReverse lifts it, giving a target of −8000 rpm.
    EXPECT_FLOAT_EQ(motor.actualAccel, -1);
    EXPECT_EQ(motor.actual_input, 0);
    motor.canReverse = true;
    frame();
    EXPECT_FLOAT_EQ(motor.actual_input, -1);
    EXPECT_FLOAT_EQ(drive.rpm, -8000);
}

TEST_F(GasMotorTest, AHeldBrakeDrivesWhileTheVehicleReverses) {
    grounded(true);
    car_state.brake_input = 0.6f;  // at a standstill without accelerator: the car reverses
    frames(2);
    ASSERT_TRUE(car_state.reversing());
    EXPECT_FLOAT_EQ(motor.actualAccel, 0.6f);
    EXPECT_GT(drive.rpm, 0);
    // With this off, a held brake is no longer passed to the motor as drive.
    car_state.brake_is_reverse = false;
    frames(2);
    EXPECT_EQ(motor.actualAccel, 0);
    // Accelerator and brake together: a burnout, and the accelerator counts.
    car_state.brake_is_reverse = true;
    car_state.accel_input = 0.8f;
    frames(2);
    ASSERT_GT(car_state.burnout(), 0);
    EXPECT_FLOAT_EQ(motor.actualAccel, 0.8f);
}

TEST_F(GasMotorTest, BoostRaisesTargetSpeedAndTorqueByTheCurveOverForwardSpeed) {
    grounded(true);
    car_state.accel_input = 1;
    feedback(2000);
    frames(2);
    // Measured at the same feedback of 2000 rpm as the boosted torque, so the ratio between the
    // two comes from the boost alone.
    const float plain_torque = drive.torque;
    car_state.boost_input = true;
    frames(2);
    ASSERT_TRUE(motor.boosting());
    EXPECT_FLOAT_EQ(drive.rpm, 8000 * 1.1f);  // standing still: 1 + 0.1
    EXPECT_FLOAT_EQ(drive.torque, plain_torque * 1.1f);
}

TEST_F(GasMotorTest, TheOpponentsGearChangeFlashesItsParticlesForThreeQuartersOfASecond) {
    car.set_tag("AI");
    particles.set_active(false);
    frames(2);
    ASSERT_TRUE(gearbox.shift(+1));
    frame();
    EXPECT_FALSE(gearbox.GearShift);
    EXPECT_TRUE(particles.active_self());
    const double lit = world.time().game;
    // The limit of 100 frames ends the loop if the particles never go dark; the time checks then
    // report it.
    for (int i = 0; particles.active_self() && i < 100; ++i) frame();
    // Dark at the first frame once 0.75 game seconds have passed.
    EXPECT_GE(world.time().game - lit, 0.75 - 1e-6);
    // Time moves in whole frames, so the particles can go dark up to one step after the 0.75 s.
    EXPECT_LT(world.time().game - lit, 0.75 + engine::Time::fixed_step);
}

TEST_F(GasMotorTest, ThePlayersGearChangeDoesNotFlash) {
    frames(2);
    ASSERT_TRUE(gearbox.shift(+1));
    for (int i = 0; i < 20; ++i) {
        frame();
        ASSERT_FALSE(particles.active_self());
    }
    // A count of 0 shows that no flash routine is left waiting, beyond the particles being dark.
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

}  // namespace

namespace {

// The whole chain on a road: engine → gearbox → the two driven rear wheels → the body.
TEST(DrivetrainOnTheRoad, HeldThrottleDrivesTheCarForwardAndTheAutomaticShiftsUp) {
    engine::World world;
    engine::PhysicsSystem physics{world};
    world.create("Road").add_component<engine::PlaneCollider>().size = {20, 4000};
    auto& car = world.create("Car");
    car.transform().local_position = {0, 0.6f, 0};
    car.add_component<engine::Rigidbody>().mass = 1200;
    auto& shape = car.add_component<engine::BoxCollider>();
    shape.size = {1.8f, 0.5f, 4};
    shape.center = {0, 0.3f, 0};
    auto& state = car.add_component<vehicle::Vehicle>();
    auto& gearbox_object = world.create("Gearbox", &car);
    auto& gearbox = gearbox_object.add_component<Gearbox>();
    auto& gearbox_input = gearbox_object.add_component<DriveForce>();
    // Nothing in this test calls shift(), so a higher gear at the end can come only from the
    // automatic.
    gearbox.automatic = true;
    auto& engine_object = world.create("Engine", &car);
    auto& motor = engine_object.add_component<GasMotor>();
    engine_object.add_component<DriveForce>();
    // The last key sets the top speed to 7000 rpm, so a pitch of 1 stands for 7000 here rather
    // than the default 8000.
    motor.torqueCurve = engine::Curve::from_keys({{0, 0.5f, 0, 0}, {5, 1, 0, 0}, {7, 0.9f, 0, 0}});
    motor.transmission = &gearbox;
    motor.outputDrives = {&gearbox_input};
    for (float x : {-0.8f, 0.8f})
        for (float z : {-1.3f, 1.3f}) {
            auto& wheel = world.create("Wheel", &car);
            wheel.transform().local_position = {x, 0, z};
            wheel.add_component<vehicle::Wheel>();
            // Wheels with negative z are the rear ones; they alone get a DriveForce and are fed by
            // the gearbox, while the front pair rolls freely.
            if (z < 0) gearbox.outputs.push_back(&wheel.add_component<DriveForce>());
        }

    // The car is placed above its resting height. Throttle given before it settles would act on
    // wheels that may not touch the road yet.
    for (int i = 0; i < 50; ++i) world.step(engine::Time::fixed_step);  // settle on the springs
    EXPECT_EQ(state.grounded_wheels(), 4);
    EXPECT_NEAR(state.speed(), 0, 0.05f);

    state.accel_input = 1;
    float best_pitch = 0;
    for (int i = 0; i < 400; ++i) {
        world.step(engine::Time::fixed_step);
        // The peak is kept because pitch drops during a shift and in a higher gear, so its value
        // at the last step could be low.
        best_pitch = std::max(best_pitch, motor.engine_pitch);
    }
    EXPECT_GT(state.forward_speed(), 15);
    EXPECT_GT(car.transform().position().z, 40);
    EXPECT_GT(gearbox.gear(), Gearbox::first_gear);
    EXPECT_GT(best_pitch, 0.8f);
    // The bound lies above 1 because the wheels can briefly push the engine past the top of its
    // curve.
    EXPECT_LE(best_pitch, 1.1f);
}

}  // namespace

namespace {

using test::ErrorLog;

TEST(GasMotorSetup, MissingPartsAreNamed) {
    struct Case {
        bool drive, transmission, vehicle, curve;
        const char* message;
    };
    // Each row leaves out exactly one part, so the single message expected can come only from that
    // part.
    for (const Case& c : {Case{false, true, true, true, "no DriveForce"},
                          Case{true, false, true, true, "transmission is not set"},
                          Case{true, true, false, true, "no Vehicle"},
                          Case{true, true, true, false, "torqueCurve has no keys"}}) {
        // Created before the world, so that it also catches errors raised while the objects are
        // set up.
        ErrorLog errors;
        engine::World world;
        auto& car = world.create("Car");
        if (c.vehicle) {
            car.add_component<engine::Rigidbody>();
            car.add_component<vehicle::Vehicle>();
        }
        auto& box = world.create("Gearbox", &car);
        box.add_component<DriveForce>();
        auto& gearbox = box.add_component<Gearbox>();
        auto& engine_object = world.create("Engine", &car);
        auto& motor = engine_object.add_component<GasMotor>();
        if (c.drive) engine_object.add_component<DriveForce>();
        if (c.transmission) motor.transmission = &gearbox;
        if (!c.curve) motor.torqueCurve = {};
        world.step(0.02f);
        // Exactly one line after two steps means that the fault is reported once and not on every
        // tick.
        world.step(0.02f);  // and it keeps running
        ASSERT_EQ(errors.lines.size(), 1u) << c.message;
        EXPECT_NE(errors.lines[0].find(c.message), std::string::npos) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find("Car/Engine"), std::string::npos) << errors.lines[0];
    }
}

}  // namespace
