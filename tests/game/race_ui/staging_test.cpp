/*
 * Checks the scripts that dress the race: camera noise, shake and orbit, the cut-scene placement,
 * the boost overlay, the spectators and the glow under the car. The tests wire a few objects
 * together by hand, activate or step them, and compare transforms and component states. Several
 * scripts act on activation, so their objects are kept inactive until the fields are set.
 * Spectators and glow also depend on whether the world is drawn, which a test switches on with
 * set_drawn. The last test leaves parts out and expects named error lines instead of a stop.
 */
#include "game/race_ui/audience.h"
#include "game/race/game_manager.h"
#include "game/race_ui/boost_anim.h"
#include "game/cameras/camera_controller.h"
#include "game/cameras/camera_shaker.h"
#include "game/race_ui/car_glow.h"
#include "game/cameras/noise.h"
#include "game/race_ui/starting_anim.h"

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/cameras/boost_camera.h"
#include "game/cameras/camera_321.h"
#include "tests/support/error_log.h"
#include "vehicle/spawner/vehicle_spawner.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr float step = 0.02f;

// The constructor argument is the scroll speed. The seed starts within 0 to 1 on both axes and
// moves by speed times time: 2 * 0.02 * 500 = 20 after the loop. The tolerance covers the rounding
// of 500 float additions.
TEST(Noise, SamplesStayInRangeAndScrollWithTime) {
    engine::seed_default_random(3);
    game::Noise noise(2);
    const engine::Vec2 seed = noise.seed;
    EXPECT_GE(seed.x, 0);
    EXPECT_LE(seed.x, 1);
    EXPECT_GE(seed.y, 0);
    EXPECT_LE(seed.y, 1);
    for (int i = 0; i < 500; ++i) {
        const float sample = noise.Update(step);
        EXPECT_GE(sample, -1);
        EXPECT_LE(sample, 1);
    }
    EXPECT_NEAR(noise.seed.x, seed.x + 2 * step * 500, 1e-3f);
    EXPECT_NEAR(noise.seed.y, seed.y + 2 * step * 500, 1e-3f);
    const engine::Vec2 paused = noise.seed;
    (void)noise.Update(0);
    // A zero time step must leave the seed exactly as it was, so a paused game does not scroll the
    // noise.
    EXPECT_EQ(noise.seed, paused);
}

// A new shaker is switched off, so the first five steps must leave the camera exactly in place.
TEST(CameraShaker, MovesOnlyWhileSwitchedOnAndWithinBothRadii) {
    engine::World world;
    engine::GameObject& cam = world.create("Cam");
    cam.transform().local_position = {1, 2, 3};
    auto& shaker = cam.add_component<game::CameraShaker>();
    for (int i = 0; i < 5; ++i) world.step(step);
    EXPECT_EQ(cam.transform().position(), (engine::Vec3{1, 2, 3}));

    shaker.ToShake = true;
    // The two radii add up because both movements can point the same way on one axis.
    const float reach = shaker.bigRadius + shaker.smallRadius;
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        // The move is measured from the position just before each step, not from the starting
        // point, so the limit applies to one step and says nothing about the sum of them. Depth
        // must not change at all.
        const engine::Vec3 before = cam.transform().position();
        world.step(step);
        const engine::Vec3 offset = cam.transform().position() - before;
        EXPECT_LE(std::abs(offset.x), reach + 1e-4f);
        EXPECT_LE(std::abs(offset.y), reach + 1e-4f);
        EXPECT_FLOAT_EQ(offset.z, 0);
        moved = moved || offset.x != 0 || offset.y != 0;
    }
    // Without this check a shaker that did nothing would pass, since zero offsets are within the
    // limit.
    EXPECT_TRUE(moved);
}

TEST(CameraController, PutsTheOrbitOnTheTargetAndLooksAtIt) {
    engine::World world;
    engine::GameObject& target = world.create("Car");
    target.transform().local_position = {5, 1, 5};
    engine::GameObject& orbit = world.create("Orbit");
    engine::GameObject& cam = world.create("Cam");
    // The camera stands at the target's height, so the view is level: the direction (5, 0, 5)
    // normalizes to (0.707, 0, 0.707). The orbit is not its parent, so moving the orbit onto the
    // target leaves the camera where it is.
    cam.transform().local_position = {0, 1, 0};
    auto& controller = cam.add_component<game::CameraController>();
    controller.cameraOrbit = &orbit;
    controller.target = &target;
    world.step(step);
    EXPECT_EQ(orbit.transform().position(), (engine::Vec3{5, 1, 5}));
    const engine::Vec3 forward = cam.transform().forward();
    EXPECT_NEAR(forward.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(forward.y, 0, 1e-5f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-5f);
}

TEST(Starting_Anim, PutsTheCutSceneOnTheSpawnPointEachActivation) {
    engine::World world;
    engine::GameObject& spawn = world.create("Spawner");
    spawn.transform().local_position = {0, 0, 40};
    spawn.transform().set_euler_angles({0, 90, 0});
    auto& spawner = spawn.add_component<vehicle::VehicleSpawner>();
    engine::GameObject& rig = world.create("CutScene");
    engine::GameObject& intro = world.create("Intro");
    // The rig is placed on activation, so the intro stays off until both references are set.
    intro.set_active(false);
    auto& align = intro.add_component<game::Starting_Anim>();
    align.CutScene = &rig;
    align.vehicleSpawner = &spawner;
    intro.set_active(true);
    EXPECT_EQ(rig.transform().position(), (engine::Vec3{0, 0, 40}));
    EXPECT_NEAR(rig.transform().euler_angles().y, 90, 1e-3f);

    // Moving the spawn point between two activations shows that its position is read anew each
    // time and not kept from the first.
    intro.set_active(false);
    spawn.transform().local_position = {3, 0, 0};
    intro.set_active(true);
    EXPECT_EQ(rig.transform().position(), (engine::Vec3{3, 0, 0}));
}

TEST(Boost_Anim, TakesOverTheCameraUntilItsClipEnds) {
    engine::World world;
    engine::GameObject& race_camera = world.create("MainCamera");
    auto& camera = race_camera.add_component<engine::Camera>();
    engine::GameObject& overlay = world.create("BoostOverlay");
    overlay.set_active(false);
    auto& animator = overlay.add_component<engine::Animator>();
    // The animator starts at speed 0, so the 1 expected below can only come from the overlay's
    // activation.
    animator.speed = 0;
    auto& boost = overlay.add_component<game::Boost_Anim>();
    boost.ParentCamera = &race_camera;
    boost._animator = &animator;

    overlay.set_active(true);
    EXPECT_FLOAT_EQ(animator.speed, 1);
    EXPECT_FALSE(camera.enabled());
    // No clip is loaded here, so the test makes the call that ends the effect itself. It must undo
    // the whole takeover: animator stopped, race camera back on, overlay off and ready for the
    // next activation.
    boost.AnimEnd();
    EXPECT_FLOAT_EQ(animator.speed, 0);
    EXPECT_TRUE(camera.enabled());
    EXPECT_FALSE(overlay.active_self());
}

TEST(Audience, PicksOneOfSixIdlesAndASizeOnEveryActivation) {
    engine::World world;
    engine::GameObject& figure = world.create("Spectator");
    figure.add_component<engine::Animator>().play_on_awake = false;
    figure.add_component<game::Audience>();
    auto* animator = figure.get_component<engine::Animator>();
    std::set<int> idles;
    // No seed is set in this test, so the number of rounds carries it: with six equally likely
    // idles the chance of missing one in 300 draws is negligible.
    for (int i = 0; i < 300; ++i) {
        // The figure must go off first, as only a change from inactive to active counts as an
        // activation.
        figure.set_active(false);
        figure.set_active(true);
        idles.insert(animator->get_integer("i"));
        const engine::Vec3 s = figure.transform().local_scale;
        EXPECT_GE(s.x, 0.7f);
        EXPECT_LE(s.x, 0.85f);
        // One size is used for all three axes, so the figure is scaled without being distorted.
        EXPECT_EQ(s.y, s.x);
        EXPECT_EQ(s.z, s.x);
    }
    EXPECT_EQ(idles, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

// Before the race there is no current car: the figure keeps its rotation.
TEST(Audience, KeepsStillWithoutARaceDirector) {
    engine::World world;
    engine::GameObject& figure = world.create("Spectator");
    figure.transform().set_euler_angles({0, 30, 0});
    figure.add_component<game::Audience>();
    world.step(step);
    EXPECT_NEAR(figure.transform().euler_angles().y, 30, 1e-3f);
}

// Racing, a drawn figure turns to face the player's car about its vertical axis; with nothing
// drawing (headless) it keeps its rotation.
TEST(Audience, FacesTheCarOnlyWhereTheWorldIsDrawn) {
    for (const bool drawn : {false, true}) {
        engine::World world;
        world.set_drawn(drawn);
        engine::GameObject& car = world.create("Car");
        // The car is placed 3 units up to show that height is ignored: the figure at the origin
        // must face (1, 0, 0), without tilting towards the car.
        car.transform().local_position = {10, 3, 0};
        game::GameManager director;
        director.Current_Car = &car;
        game::GameManager::GM = &director;
        engine::GameObject& figure = world.create("Spectator");
        figure.transform().set_euler_angles({0, 30, 0});
        figure.add_component<game::Audience>();
        world.step(step);
        // GM is static and would outlive the local director, so it is cleared straight after the
        // step, before the director goes out of scope.
        game::GameManager::GM = nullptr;
        const engine::Vec3 facing = figure.transform().forward();
        if (drawn) {
            EXPECT_NEAR(facing.x, 1, 1e-4f);
            EXPECT_NEAR(facing.y, 0, 1e-4f);
        } else {
            EXPECT_NEAR(figure.transform().euler_angles().y, 30, 1e-3f);
        }
    }
}

// The idle only moves the figure's body: with nothing drawing the world it waits, chosen, and it
// plays from the first frame that is drawn.
TEST(Audience, PlaysItsIdleOnlyOnceTheWorldIsDrawn) {
    engine::World world;
    engine::GameObject& figure = world.create("Spectator");
    // Activation picks the idle, so the clips and the choices that map "i" to them are added
    // first.
    figure.set_active(false);
    auto& animator = figure.add_component<engine::Animator>();
    animator.play_on_awake = false;
    auto idle = std::make_shared<engine::AnimationClip>();
    idle->length = 1;
    idle->loop = true;
    for (int i = 1; i <= game::Audience::idle_count; ++i) {
        animator.add_clip("Idle" + std::to_string(i), idle);
        // Value i of the integer "i" selects the clip named Idle followed by that number; all the
        // names share one looping clip.
        animator.choices.push_back({"i", i, "Idle" + std::to_string(i)});
    }
    figure.add_component<game::Audience>();
    figure.set_active(true);
    world.step(step);
    EXPECT_FALSE(animator.is_playing());
    const int chosen = animator.get_integer("i");
    EXPECT_GE(chosen, 1);
    world.set_drawn(true);
    world.step(step);
    EXPECT_TRUE(animator.is_playing());
    // Drawing must start the idle already chosen, not draw a new one.
    EXPECT_EQ(animator.get_integer("i"), chosen);
}

// A tagged road at height 0 and an untagged surface half a unit up at z = 20, with a car to move
// over them and a glow that follows it. Members are built in the order they are declared, so the
// world must stay above the physics system and the objects made from it; the constructor body then
// finds them all ready.
class CarGlowTest : public ::testing::Test {
protected:
    CarGlowTest() {
        road.set_tag("Road");
        road.add_component<engine::PlaneCollider>().size = {10, 10};
        grass.transform().local_position = {0, 0.5f, 20};
        grass.add_component<engine::PlaneCollider>().size = {10, 10};
        glow.RaycatOrigin = &car;
        glow.offset = {0, 1, 0};
        glow.tempOffset = {0, 0.01f, 0};
    }
    // Each world step is exactly one fixed step long, so n counts physics steps.
    void physics_steps(int n) {
        for (int i = 0; i < n; ++i) world.step(engine::Time::fixed_step);
    }

    engine::World world;
    engine::PhysicsSystem physics{world};
    engine::GameObject& road = world.create("Road");
    engine::GameObject& grass = world.create("Grass");
    engine::GameObject& car = world.create("Car");
    engine::GameObject& decal = world.create("Glow");
    game::CarGlow& glow = decal.add_component<game::CarGlow>();
};

TEST_F(CarGlowTest, SticksToTheRoadAndStaysWhereItWasElsewhere) {
    // The glow moves only in a drawn world, as the next test shows, so this has to come before the
    // steps.
    world.set_drawn(true);
    car.transform().local_position = {1, 0.5f, 2};
    physics_steps(2);
    EXPECT_NEAR(decal.transform().position().x, 1, 1e-4f);
    // The height comes from the road and not from the car: road 0 plus tempOffset 0.01, although
    // the car is at 0.5.
    EXPECT_NEAR(decal.transform().position().y, 0.01f, 1e-4f);
    EXPECT_NEAR(decal.transform().position().z, 2, 1e-4f);
    EXPECT_NEAR(engine::length(decal.transform().up() - engine::Vec3::up()), 0, 1e-4f);

    const engine::Vec3 last = decal.transform().position();
    car.transform().local_position = {0, 1, 20};  // over a surface not tagged "Road"
    physics_steps(2);
    // Exact equality is meant here: off the road the glow is not moved at all, so not even
    // rounding may show.
    EXPECT_EQ(decal.transform().position(), last);
    car.transform().local_position = {0, 1, 100};  // over nothing
    physics_steps(2);
    EXPECT_EQ(decal.transform().position(), last);
}

// With nothing drawing the world the glow is never seen: it stays where it was placed.
TEST_F(CarGlowTest, StaysPutWhereNothingDraws) {
    const engine::Vec3 placed = decal.transform().position();
    car.transform().local_position = {1, 0.5f, 2};
    physics_steps(2);
    EXPECT_EQ(decal.transform().position(), placed);
}

// A scene that leaves out a part these scripts need gets a line naming it, and the race
// goes on without the effect.
TEST(MissingParts, AreReportedByNameAndSkipped) {
    // Declared before the world, the log exists before any component can report and is destroyed
    // after the world.
    test::ErrorLog log;
    engine::World world;
    engine::GameObject& bare = world.create("MainCamera");
    auto& boost = bare.add_component<game::BoostCamera>();
    auto& intro = world.create("IntroCamera").add_component<game::Camera_321>();
    boost.StartBoost();
    // 300 steps make 6 s, longer than the intro camera's 4.5 s of waits, so its handover has come.
    // It must still switch itself off with no race camera to switch on.
    for (int i = 0; i < 300; ++i) world.step(step);
    EXPECT_FALSE(intro.game_object().active_self());
    using ::testing::HasSubstr;
    // A superset match ignores the order of the lines and allows others beside them, so further
    // reports do not break this test.
    EXPECT_THAT(log.lines, ::testing::IsSupersetOf({HasSubstr("BoostCamera on 'MainCamera': no RadialBlur"),
                                                   HasSubstr("BoostCamera on 'MainCamera': no Camera"),
                                                   HasSubstr("BoostCamera on 'MainCamera': no HDK_CameraShake"),
                                                   HasSubstr("Camera_321 on 'IntroCamera': mainCamera is not set")}));
}

}  // namespace
