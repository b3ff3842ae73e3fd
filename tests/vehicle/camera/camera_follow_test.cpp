/*
 * Runs a CameraFollow inside a real engine::World and checks where the rig ends up relative to the
 * car it follows. Chase builds the car and the rig, run moves the car and steps the world frame by
 * frame, and the tests read the rig's transform afterwards.
 */
#include "vehicle/camera/camera_follow.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

using engine::Vec3;

namespace {

struct Chase {
    engine::World world;
    // world is declared first because car and rig are references into it, and follow is then made
    // on rig.
    engine::GameObject& car = world.create("Car");
    engine::GameObject& rig = world.create("CameraRig");
    vehicle::CameraFollow& follow = rig.add_component<vehicle::CameraFollow>();

    Chase() {
        follow.target = &car;
        rig.transform().local_position = {10, 10, 10};
    }
    // Runs `seconds` at `fps`, the car driving along +z at `speed`.
    void run(float seconds, float fps, float speed = 0) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses no
        // frame.
        const int n = int(seconds * fps + 0.5f);
        for (int i = 0; i < n; ++i) {
            // The car moves before the step, so the camera reacts to this frame's position.
            car.transform().local_position.z += speed / fps;
            world.step(1 / fps);
        }
    }
};

void expect_near(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(CameraFollow, SettlesBehindAndAboveAStillCarLookingAtIt) {
    Chase chase;
    // At yaw 90, six metres behind the car is x = -6 instead of z = -6.
    chase.car.transform().set_euler_angles({0, 90, 0});  // facing +x
    chase.run(4, 60);
    const Vec3 rig = chase.rig.transform().position();
    expect_near(rig, {-6, 2, 0}, 1e-3f);
    const Vec3 to_look = engine::normalized(Vec3{0, 1, 0} - rig);
    expect_near(chase.rig.transform().forward(), to_look, 1e-3f);
}

TEST(CameraFollow, TrailsAMovingCarByItsSpeedOverTheSmoothing) {
    Chase chase;
    chase.run(5, 60, 10);
    // Steady state: the gap behind the wanted point is speed / smoothing (10 / 5 = 2 m).
    const float car_z = chase.car.transform().position().z;
    EXPECT_NEAR(chase.rig.transform().position().z, car_z - 6 - 2, 0.1f);
    EXPECT_NEAR(chase.rig.transform().position().y, 2, 1e-3f);
}

TEST(CameraFollow, EasingDoesNotDependOnTheFrameRate) {
    Chase slow, fast;
    slow.run(0.5f, 30);
    fast.run(0.5f, 120);
    expect_near(slow.rig.transform().position(), fast.rig.transform().position(), 1e-3f);
    // If both rigs had already arrived, they would match whatever the easing did.
    EXPECT_GT(engine::distance(slow.rig.transform().position(), {0, 2, -6}), 0.5f);  // still on its way
}

TEST(CameraFollow, DisabledOrWithoutTargetItStays) {
    Chase chase;
    chase.follow.set_enabled(false);
    chase.run(1, 60);
    expect_near(chase.rig.transform().position(), {10, 10, 10}, 0);
    chase.follow.set_enabled(true);
    chase.follow.target = nullptr;
    chase.run(1, 60);
    expect_near(chase.rig.transform().position(), {10, 10, 10}, 0);
}

}  // namespace
