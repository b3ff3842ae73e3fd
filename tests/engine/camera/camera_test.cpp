/*
 * Fills one world with cameras step by step and checks which one engine::find_main_camera returns
 * after each switch. A null result means that no camera qualifies. The steps share the world, so
 * each expectation depends on the switches made before it.
 */
#include "engine/camera/camera.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

TEST(Camera, MainCameraIsTheLiveEnabledOneTaggedMainCamera) {
    engine::World world;
    EXPECT_EQ(engine::find_main_camera(world), nullptr);
    engine::GameObject& untagged = world.create("Overlay");
    untagged.add_component<engine::Camera>();
    EXPECT_EQ(engine::find_main_camera(world), nullptr);

    engine::GameObject& intro = world.create("Intro");
    intro.set_tag("MainCamera");
    auto& intro_camera = intro.add_component<engine::Camera>();
    engine::GameObject& race = world.create("Race");
    race.set_tag("MainCamera");
    auto& race_camera = race.add_component<engine::Camera>();
    EXPECT_EQ(engine::find_main_camera(world), &intro_camera);

    intro.set_active(false);  // the intro hands over
    EXPECT_EQ(engine::find_main_camera(world), &race_camera);
    // Intro is still inactive here, so disabling the second tagged camera leaves no candidate, and
    // the untagged one is not used instead.
    race_camera.set_enabled(false);  // an overlay camera takes over
    EXPECT_EQ(engine::find_main_camera(world), nullptr);
    intro.set_active(true);
    EXPECT_EQ(engine::find_main_camera(world), &intro_camera);
}

}  // namespace
