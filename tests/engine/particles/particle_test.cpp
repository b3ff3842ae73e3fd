/*
 * Checks the play cycle of a particle system by stepping a world in slices of an eighth of a
 * second: starting, running out, looping, pausing and deactivating.
 */
#include "engine/particles/particle_system.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

class ParticleTest : public ::testing::Test {
protected:
    engine::ParticleSystem& make(bool looping, bool play_on_awake) {
        engine::GameObject& object = world.create("Smoke");
        // The object stays inactive while the fields are set, so play_on_awake and duration are
        // already in place when activation starts the system.
        object.set_active(false);
        auto& system = object.add_component<engine::ParticleSystem>();
        system.looping = looping;
        system.play_on_awake = play_on_awake;
        system.duration = 1;
        object.set_active(true);
        return system;
    }
    void seconds(float s) {
        // 0.875 s gives 7 steps. A step of 0.125 is exact in binary, so the sum reaches a duration
        // of 1 without rounding error.
        for (int i = 0; i < int(s * 8 + 0.5f); ++i) world.step(0.125f);
    }
    engine::World world;
};

TEST_F(ParticleTest, OneShotStopsAfterItsDuration) {
    auto& system = make(false, true);
    EXPECT_TRUE(system.is_playing());
    seconds(0.875f);
    EXPECT_TRUE(system.is_playing());
    seconds(0.125f);
    EXPECT_FALSE(system.is_playing());
    system.play();  // a new cycle
    seconds(0.5f);
    EXPECT_TRUE(system.is_playing());
    EXPECT_FLOAT_EQ(system.elapsed(), 0.5f);
}

TEST_F(ParticleTest, LoopingPlaysUntilStopped) {
    auto& system = make(true, false);
    EXPECT_FALSE(system.is_playing());
    system.play();
    seconds(3);
    EXPECT_TRUE(system.is_playing());
    system.stop();
    EXPECT_FALSE(system.is_playing());
}

TEST_F(ParticleTest, PausedGameHoldsTheCycleAndDeactivationStopsIt) {
    auto& system = make(false, true);
    world.time().scale = 0;
    // 2 s pass, twice the duration, yet at scale 0 the cycle does not age.
    seconds(2);
    EXPECT_TRUE(system.is_playing());
    world.time().scale = 1;
    system.game_object().set_active(false);
    EXPECT_FALSE(system.is_playing());
    system.game_object().set_active(true);  // plays on awake again
    EXPECT_TRUE(system.is_playing());
    EXPECT_FLOAT_EQ(system.elapsed(), 0);
}

}  // namespace
