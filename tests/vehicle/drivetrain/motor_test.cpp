/*
 * Checks what the Motor base does by itself, through a subclass that adds nothing: boosting, its
 * particles, the engine sound and finding the vehicle. The fixture hangs the engine and the flames
 * under a car that carries the Vehicle. Tests write inputs to the vehicle and the motor, step
 * whole fixed frames, and read the outcome. Boosting depends on earlier frames, since a held input
 * cannot start it again, so the order of presses and releases matters.
 */
#include "vehicle/drivetrain/motor.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/vehicle.h"

#include <gtest/gtest.h>

namespace {

// The base alone: an engine model that computes nothing of its own.
class BareMotor : public vehicle::Motor {};

class MotorTest : public ::testing::Test {
protected:
    MotorTest() {
        // Runs after every member exists, which is why particles can be used here although it is
        // declared last.
        car.add_component<engine::Rigidbody>();
        motor.boost_particles = {&particles};
    }
    void frame() { world.step(engine::Time::fixed_step); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Declared first, because the references below are all created from it.
    engine::World world;
    engine::GameObject& car = world.create("Car");
    vehicle::Vehicle& vehicle = car.add_component<vehicle::Vehicle>();
    engine::GameObject& engine_object = world.create("Engine", &car);
    BareMotor& motor = engine_object.add_component<BareMotor>();
    engine::GameObject& particles = world.create("Flames", &car);
};

struct BoostCase {
    const char* name;
    bool input;
    float reserve;
    bool engine_on;
    float health;
    float accel;
    bool boosting;
};

TEST_F(MotorTest, BoostsOnlyWithInputReserveAHealthyRunningEngineAndThrottleOrForwardMotion) {
    for (const BoostCase& c : {BoostCase{"all there", true, 1, true, 1, 1, true},
                               BoostCase{"no input", false, 1, true, 1, 1, false},
                               BoostCase{"reserve empty", true, 0, true, 1, 1, false},
                               BoostCase{"engine off", true, 1, false, 1, 1, false},
                               BoostCase{"broken", true, 1, true, 0, 1, false},
                               BoostCase{"standing, no throttle", true, 1, true, 1, 0, false}}) {
        // This needs a frame of its own: a boost that has ended starts again only after a frame
        // with the input up, so one case could otherwise block the next.
        vehicle.boost_input = false;  // released between cases
        frame();
        vehicle.boost_input = c.input;
        vehicle.boost_reserve = c.reserve;
        motor.engine_on = c.engine_on;
        motor.health = c.health;
        vehicle.accel_input = c.accel;
        frame();
        EXPECT_EQ(motor.boosting(), c.boosting) << c.name;
        EXPECT_EQ(particles.active_self(), c.boosting) << c.name;
    }
}

TEST_F(MotorTest, BoostingBurnsTheReserveAndNeedsTheInputReleasedBeforeItStartsAgain) {
    vehicle.accel_input = 1;
    vehicle.boost_input = true;
    vehicle.boost_reserve = 0.1f;
    // 0.1 of reserve at 0.5 a second lasts 0.2 s, which is ten ticks of 0.02 s.
    vehicle.boost_burn_rate = 0.5f;  // 0.2 s of boost
    frame();
    ASSERT_TRUE(motor.boosting());
    int ticks = 1;
    // The cap ends the loop if the boost never runs out, and the tick count below then fails.
    while (motor.boosting() && ticks < 100) {
        frame();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 11, 1);  // about ten ticks burn it
    EXPECT_EQ(vehicle.boost_reserve, 0);

    vehicle.boost_reserve = 1;
    // The reserve is full again, but the input has been held all along.
    frames(3);
    EXPECT_FALSE(motor.boosting());  // still held since it stopped
    vehicle.boost_input = false;
    frame();
    vehicle.boost_input = true;
    frame();
    EXPECT_TRUE(motor.boosting());

    // A release of a single tick ends the boost and lets the next press start one.
    vehicle.boost_input = false;
    frame();
    EXPECT_FALSE(motor.boosting());
    vehicle.boost_input = true;
    frame();
    EXPECT_TRUE(motor.boosting());
}

TEST_F(MotorTest, TheOpponentsParticlesAreLeftAlone) {
    car.set_tag("AI");
    // Checked both ways: active particles stay on without a boost, and inactive ones stay off
    // during one.
    particles.set_active(true);
    frames(3);
    EXPECT_TRUE(particles.active_self());
    particles.set_active(false);
    vehicle.accel_input = 1;
    vehicle.boost_input = true;
    frames(3);
    // Particles that are off prove something only while a boost is running.
    ASSERT_TRUE(motor.boosting());
    EXPECT_FALSE(particles.active_self());
}

TEST_F(MotorTest, EngineSoundFollowsTheEnginePitch) {
    motor.engine_sound.min_pitch = 0.5f;
    motor.engine_sound.max_pitch = 2;
    motor.engine_pitch = 0.6f;
    // Long enough for the gradual approach to settle, at a pitch of 0.5 + 1.5 × 0.6 = 1.4 and a
    // volume of 0.72.
    frames(200);
    EXPECT_NEAR(motor.engine_sound.pitch, engine::lerp(0.5f, 2.0f, 0.6f), 1e-4f);
    EXPECT_NEAR(motor.engine_sound.volume, 0.3f + 0.7f * 0.6f, 1e-4f);

    motor.engine_pitch = 0;
    frame();  // moves towards, not at once
    EXPECT_GT(motor.engine_sound.pitch, 0.5f + 1e-3f);
    EXPECT_LT(motor.engine_sound.pitch, engine::lerp(0.5f, 2.0f, 0.6f));
}

TEST(MotorSetup, FindsTheVehicleOnAnAncestor) {
    engine::World world;
    auto& car = world.create("Car");
    auto& v = car.add_component<vehicle::Vehicle>();
    car.add_component<engine::Rigidbody>();
    // Body lies between the engine and the car, so looking at the direct parent alone would find
    // no Vehicle.
    auto& body = world.create("Body", &car);
    auto& motor = world.create("Engine", &body).add_component<BareMotor>();
    world.step(0.02f);
    EXPECT_EQ(motor.vehicle(), &v);
}

}  // namespace
