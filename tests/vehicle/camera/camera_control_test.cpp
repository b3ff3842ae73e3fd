/*
 * Feeds drag and scroll input to a camera control, one frame at a time, and checks where the
 * camera ends up around its pivot. Camera position carries over between frames, so each
 * expectation builds on the one before it.
 */
#include "vehicle/camera/camera_control.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

using engine::Vec3;

namespace {

class CameraControlTest : public ::testing::Test {
protected:
    CameraControlTest() {
        pivot.transform().local_position = {0, 1, 0};
        // Starts 10 behind the pivot at the same height, so distances can be read straight from z.
        camera.transform().local_position = {0, 1, -10};
        control.pivot = &pivot;
    }
    // Sets all three inputs anew, so nothing is left from the frame before.
    void frame(float drag_x, float scroll, bool held = true) {
        world.input().pointer_held = held;
        world.input().pointer_delta = {drag_x, 0};
        world.input().scroll = scroll;
        world.step(1 / 60.0f);
    }
    Vec3 position() const { return camera.transform().position(); }

    engine::World world;
    // These references are initialised from world and camera, so the declaration order matters.
    engine::GameObject& pivot = world.create("Pivot");
    engine::GameObject& camera = world.create("Camera");
    vehicle::CameraControl& control = camera.add_component<vehicle::CameraControl>();
};

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(CameraControlTest, DragOrbitsAroundThePivotAndLooksAtIt) {
    frame(300, 0);  // 300 px × 0.3 = 90 degrees: from behind to the left
    expect_near(position(), {-10, 1, 0});
    expect_near(camera.transform().forward(), {1, 0, 0});
    frame(300, 0, false);  // not held: no orbit
    expect_near(position(), {-10, 1, 0});
}

TEST_F(CameraControlTest, ScrollZoomsWithinTheLimits) {
    frame(0, 1);
    expect_near(position(), {0, 1, -8});
    // One notch moved the camera by 2; ten would carry it from 8 past the pivot, so it stops at 3.
    // Ten back would reach 23 and stop at 15.
    frame(0, 10);
    expect_near(position(), {0, 1, -3});
    frame(0, -10);
    expect_near(position(), {0, 1, -15});
}

TEST_F(CameraControlTest, SwitchesTakeTheirInputAway) {
    control.orbit = false;
    frame(300, 1);
    expect_near(position(), {0, 1, -8});
    control.zoom = false;
    frame(0, 1);
    expect_near(position(), {0, 1, -8});
    // Both switches are on again, so only disabling the component can hold the camera still.
    control.orbit = control.zoom = true;
    control.set_enabled(false);
    frame(300, 1);
    expect_near(position(), {0, 1, -8});
}

}  // namespace
