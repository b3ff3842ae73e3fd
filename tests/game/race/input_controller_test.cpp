/*
 * Feeds pointer and scroll input into a bare world and checks that a held horizontal drag turns
 * the camera pivot, by 8 degrees per unit, and that scrolling scales it.
 */
#include "game/race/input_controller.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

TEST(InputController, DragTurnsThePivotAboutItsVerticalAxisAndScrollScalesIt) {
    engine::World world;
    auto& pivot = world.create("Orbit");
    pivot.transform().set_euler_angles({10, 30, 0});
    auto& control = world.create("Control").add_component<game::InputController>();
    control.cameraOrbit = &pivot;

    world.input().pointer_delta = {2, 5};  // moved without a held pointer: nothing
    world.step(0.02f);
    EXPECT_NEAR(pivot.transform().euler_angles().y, 30, 1e-3f);

    world.input().pointer_held = true;
    world.input().pointer_delta = {2, 5};
    world.step(0.02f);
    const engine::Vec3 turned = pivot.transform().euler_angles();
    EXPECT_NEAR(turned.y, 30 + 8 * 2, 1e-3f);
    EXPECT_NEAR(turned.x, 10, 1e-3f);
    EXPECT_NEAR(turned.z, 0, 1e-3f);

    world.input().pointer_held = false;
    // The scroll is subtracted from the scale: 1 − 0.25 = 0.75. The scroll of −1 below would give
    // 1.75, so the 1.5 found there is the upper limit.
    world.input().scroll = 0.25f;
    world.step(0.02f);
    EXPECT_FLOAT_EQ(pivot.transform().local_scale.x, 0.75f);
    world.input().scroll = -1;
    world.step(0.02f);
    EXPECT_FLOAT_EQ(pivot.transform().local_scale.y, 1.5f);
}

}  // namespace
