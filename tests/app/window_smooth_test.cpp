// Smooth motion in a real window: physics steps at 50 Hz, the window draws at 60 or 120
// frames a second on a fixed frame step, and a body moving at constant velocity must advance
// on the screen by the same distance every frame (drawn between its last two steps), with a
// following camera that moves with it as one. Drawn where physics leaves it, one frame in six
// (60 fps) or more than half (120 fps) would show no movement at all.

#include "tests/app/window_fixture.h"

#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "vehicle/camera/camera_follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

constexpr float per_frame = 1.2f;  // m a frame along x: about 30 pixels
constexpr int measured_frames = 24;

struct FrameRateCase {
    const char* name;
    int fps;
    bool follow;  // the camera follows the body rigidly instead of standing still
};

class WindowSmooth : public test_support::WindowGame, public testing::WithParamInterface<FrameRateCase> {
protected:
    WindowSmooth() : WindowGame(WINDOW_SMOOTH_SHOTS_DIR) {}

    void SetUp() override {
        start("Demo");
        if (IsSkipped() || HasFatalFailure()) return;
        engine::World& world = runtime->world;
        world.destroy_scene_objects();
        // A glowing white box on a dark sky, seen from the side.
        engine::GameObject& mover = world.create("Mover");
        mover.transform().local_position = {-28, 0, 0};  // on the screen once under way
        auto& look = mover.add_component<engine::MeshRenderer>();
        look.size = {2, 2, 2};
        look.emission = 1;
        mover.add_component<engine::BoxCollider>().size = {2, 2, 2};
        body = &mover.add_component<engine::Rigidbody>();
        body->use_gravity = false;
        body->angular_drag = 0;
        engine::GameObject& eye = world.create("Eye");
        eye.set_tag(std::string(engine::Camera::main_tag));
        eye.transform().local_position = {0, 0, -20};
        eye.add_component<engine::Camera>();
        if (GetParam().follow) {
            auto& follow = eye.add_component<vehicle::CameraFollow>();
            follow.target = &mover;
            follow.distance = 20;  // behind along its forward (+z): 20 m to the side it moves past
            follow.height = 0;
            follow.look_height = 0;
            follow.smoothing = 0;  // no easing: exactly with it
            follow.rotation_smoothing = 0;
            eye.transform().local_position = {-28, 0, -20};
        }
        body->set_velocity({per_frame * float(GetParam().fps), 0, 0});
        window->set_frame_step(1.0f / float(GetParam().fps));
    }

    // The mean column of the box's pixels in one drawn frame.
    float box_column(int frame) {
        const std::filesystem::path file = shots / ("frame" + std::to_string(frame) + ".png");
        std::string error;
        if (!runtime->screenshot(file, error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        const engine::Pixels p = shot(file.filename().string());
        double sum = 0;
        long count = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = p.at(x, y);
                if (px[0] > 200 && px[1] > 200 && px[2] > 200) {
                    sum += x;
                    ++count;
                }
            }
        if (count == 0) ADD_FAILURE() << "the box is not on frame " << frame;
        return count ? float(sum / double(count)) : 0;
    }

    engine::Rigidbody* body = nullptr;
};

TEST_P(WindowSmooth, AMovingBodyAdvancesTheSameDistanceEveryFrame) {
    const FrameRateCase& c = GetParam();
    for (int i = 0; i < 10; ++i) window->frame();  // the body under way
    std::vector<float> drawn, column;
    for (int i = 0; i < measured_frames; ++i) {
        column.push_back(box_column(i));
        drawn.push_back(body->transform().drawn_position().x);
    }
    if (HasFailure()) return;
    const float pixels_per_metre = (column.back() - column.front()) / (drawn.back() - drawn.front());
    std::string advances;
    for (int i = 1; i < measured_frames; ++i) {
        const float moved = drawn[std::size_t(i)] - drawn[std::size_t(i - 1)];
        const float shown = column[std::size_t(i)] - column[std::size_t(i - 1)];
        advances += " " + std::to_string(shown).substr(0, 5);
        EXPECT_NEAR(moved, per_frame, 0.03f * per_frame) << "frame " << i;
        if (c.follow) {
            // The camera moves with the drawn body: it stays where it is on the screen.
            EXPECT_NEAR(shown, 0, 1.0f) << "frame " << i;
        } else {
            // Within 5 %: about a pixel and a half, as each edge of the box is a whole pixel.
            EXPECT_NEAR(shown, per_frame * pixels_per_metre, 0.05f * per_frame * pixels_per_metre) << "frame " << i;
        }
    }
    std::printf("[ figures  ] %d fps%s: %.1f px a metre; columns moved%s\n", c.fps, c.follow ? ", followed" : "",
                pixels_per_metre, advances.c_str());
    // So that a pixel is a few per cent of a frame's move.
    if (!c.follow) {
        EXPECT_GT(per_frame * pixels_per_metre, 25.0f);
    }
    EXPECT_NEAR(drawn.back() - drawn.front(), per_frame * float(measured_frames - 1), 0.01f * per_frame);
}

INSTANTIATE_TEST_SUITE_P(Rates, WindowSmooth,
                         testing::Values(FrameRateCase{"At60", 60, false}, FrameRateCase{"At120", 120, false},
                                         FrameRateCase{"At60Followed", 60, true},
                                         FrameRateCase{"At120Followed", 120, true}),
                         [](const testing::TestParamInfo<FrameRateCase>& p) { return std::string(p.param.name); });

}  // namespace
