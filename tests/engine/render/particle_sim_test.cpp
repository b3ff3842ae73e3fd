// The renderer's particle motion, on the CPU.

#include "engine/particles/particle_system.h"
#include "engine/render/particle_sim.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Steps a ParticleEmitter by hand at a fixed 0.02 s and checks the particles and sprites it holds
// afterwards. The ParticleSystem component carries the settings and the playing state, while the
// emitter keeps the live particles, so each test changes the component, calls run and then reads
// the emitter. Random spreads are set to 0 so that counts and directions can be predicted.
class Emitter : public testing::Test {
protected:
    // The object is inactive while its fields are set, so play_on_awake is already false when it
    // turns active.
    ParticleSystem& make() {
        GameObject& o = world.create("Smoke");
        o.set_active(false);
        auto& s = o.add_component<ParticleSystem>();
        s.play_on_awake = false;
        s.emission_rate = 20;
        s.lifetime = 1;
        s.lifetime_spread = 0;
        s.speed = 2;
        s.speed_spread = 0;
        s.spread = 0;
        s.direction = Vec3::forward();
        o.set_active(true);
        return s;
    }
    void run(ParticleSystem& s, float seconds, Vec3 at = {}, Quat turn = {}) {
        // The added 0.5 rounds to the nearest step: 1.02 s gives 51 steps even if the product
        // lands just under 51.
        for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) emitter.update(s, at, turn, 0.02f);
    }
    World world;
    ParticleEmitter emitter{7};
};

TEST_F(Emitter, EmitsAtItsRateOnlyWhilePlayingAndParticlesDieOfAge) {
    ParticleSystem& s = make();
    run(s, 1);
    EXPECT_TRUE(emitter.particles().empty());  // not playing
    s.play();
    run(s, 0.5f);
    EXPECT_NEAR(double(emitter.particles().size()), 10, 1);  // 20 a second for half a second
    for (const Particle& p : emitter.particles()) EXPECT_GT(p.position.z, 0);  // along `direction`
    s.stop();
    // Longer than the lifetime of 1 s, so even a particle emitted in the last step before stop has
    // died.
    run(s, 1.02f);
    EXPECT_TRUE(emitter.particles().empty());
    EXPECT_FALSE(s.is_playing());  // drawing never changes the system's state
}

TEST_F(Emitter, BurstsAtTheStartAndAtTheirIntervalWithinTheCap) {
    ParticleSystem& s = make();
    s.emission_rate = 0;
    s.burst_count = 30;
    s.burst_interval = 0.5f;
    s.max_particles = 50;
    s.lifetime = 10;
    s.play();
    run(s, 0.02f);
    EXPECT_EQ(emitter.particles().size(), 30u);
    // 0.52 s in all, just past the second burst: 30 + 30 would be 60. With a lifetime of 10 s no
    // particle dies to make room.
    run(s, 0.5f);
    EXPECT_EQ(emitter.particles().size(), 50u);  // the second burst is cut at the cap
}

TEST_F(Emitter, LocalParticlesFollowTheEmitterAndSpritesGrowAndFade) {
    ParticleSystem& s = make();
    s.world_space = false;
    s.start_size = 0.2f;
    s.end_size = 1.2f;
    s.color_start = {1, 0.5f, 0, 1};
    s.color_end = {1, 0.5f, 0, 0};
    s.play();
    run(s, 0.5f);
    std::vector<ParticleSprite> here, there;
    emitter.sprites(s, {}, {}, here);
    // No update between the two calls, so both lists come from the same particles and can be
    // compared index by index.
    emitter.sprites(s, {100, 0, 0}, {}, there);
    ASSERT_EQ(here.size(), there.size());
    ASSERT_FALSE(here.empty());
    for (std::size_t i = 0; i < here.size(); ++i) {
        EXPECT_NEAR(there[i].position.x - here[i].position.x, 100, 1e-3f);
        EXPECT_GE(here[i].size, 0.2f);
        EXPECT_LE(here[i].size, 1.2f);
    }
    // The oldest is the first: bigger and fainter than the newest.
    EXPECT_GT(here.front().size, here.back().size);
    EXPECT_LT(here.front().color.a, here.back().color.a);
}

TEST(RotateHue, KeepsGreyAndTurnsColoursRound) {
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    const Color turned = rotate_hue(grey, 0.3f);
    EXPECT_NEAR(turned.r, 0.5f, 1e-4f);
    EXPECT_NEAR(turned.b, 0.5f, 1e-4f);
    // A turn of 1 is the whole colour circle, so 1/3 is 120 degrees.
    const Color red = rotate_hue({1, 0, 0, 1}, 1.0f / 3);  // a third of the way: green
    EXPECT_GT(red.g, 0.9f);
    EXPECT_LT(red.r, 0.1f);
}

}  // namespace
}  // namespace engine
