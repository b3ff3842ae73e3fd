#include "game/cameras/boost_camera.h"
#include "game/cameras/hdk_camera_shake.h"

#include "engine/core/world.h"
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using game::BoostCamera;
using game::HDK_CameraShake;

constexpr float step = 0.02f;  // one physics tick per frame

// The race camera as a level wires it, with the field of view and blur recorded after
// every frame.
class BoostCameraTest : public ::testing::Test {
protected:
    BoostCameraTest() {
        engine::seed_default_random(7);
        camera_object.set_active(false);
        cam = &camera_object.add_component<engine::Camera>();
        blur = &camera_object.add_component<sdk::RadialBlur>();
        shake = &camera_object.add_component<HDK_CameraShake>();
        boost = &camera_object.add_component<BoostCamera>();
        camera_object.set_active(true);
        world.step(step);
    }
    // Runs until `seconds` after the first boost; boosts at the given times on the way.
    void run(float seconds, std::vector<float> boosts) {
        const int frames = static_cast<int>(std::lround(seconds / step));
        for (int k = 0; k <= frames; ++k) {
            for (float b : boosts)
                if (std::lround(b / step) == k) boost->StartBoost();
            world.step(step);
            fov.push_back(cam->field_of_view);
            intensity.push_back(blur->intensity);
        }
    }
    // The values `seconds` after the first boost.
    float fov_at(float seconds) const { return fov.at(static_cast<std::size_t>(std::lround(seconds / step)) - 1); }
    float blur_at(float seconds) const {
        return intensity.at(static_cast<std::size_t>(std::lround(seconds / step)) - 1);
    }

    engine::World world;
    engine::GameObject& camera_object = world.create("MainCamera");
    engine::Camera* cam = nullptr;
    sdk::RadialBlur* blur = nullptr;
    HDK_CameraShake* shake = nullptr;
    BoostCamera* boost = nullptr;
    std::vector<float> fov, intensity;
};

TEST_F(BoostCameraTest, FindsItsPartsOnItsObject) {
    EXPECT_EQ(boost->Cam.get(), cam);
    EXPECT_EQ(boost->blur_Radial.get(), blur);
    EXPECT_EQ(boost->_CameraShake.get(), shake);
}

struct Sample {
    float seconds, fov, blur;
};

// Widen over 0.75 s, hold to 1 s, then narrow from a fixed 70 over 1 s.
TEST_F(BoostCameraTest, OneBoostFollowsTheScheduleForEachWidening) {
    struct Case {
        float distance;
        std::vector<Sample> samples;
    };
    const std::vector<Case> cases = {
        {10, {{0.3f, 64, 0.068f}, {0.74f, 69.8667f, 0.1384f}, {0.8f, 70, 0.14f}, {1.0f, 70, 0.14f},
              {1.5f, 65, 0.08f}, {2.0f, 60, 0.02f}, {2.5f, 60, 0.02f}}},
        // Ends the widening at 80, jumps back to 70 and falls to 50.
        {20, {{0.3f, 68, 0.068f}, {0.8f, 80, 0.14f}, {1.02f, 69.6f, 0.1376f}, {1.5f, 60, 0.08f},
              {2.0f, 50, 0.02f}, {2.5f, 50, 0.02f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        fov.clear();
        intensity.clear();
        boost->distanceToMove = c.distance;
        run(2.5f, {0});
        for (const Sample& s : c.samples) {
            EXPECT_NEAR(fov_at(s.seconds), s.fov, 1e-3f) << "at " << s.seconds << " s";
            EXPECT_NEAR(blur_at(s.seconds), s.blur, 1e-4f) << "at " << s.seconds << " s";
        }
        EXPECT_FALSE(boost->_isLerping);
    }
}

// The second boost restarts the widening at 60; the first one's narrowing takes over at 1 s
// and is overridden by the second one's at 1.5 s.
TEST_F(BoostCameraTest, TwoBoostsHalfASecondApartOverrideEachOther) {
    run(3, {0, 0.5f});
    const std::vector<Sample> samples = {
        {0.4f, 65.3333f, 0.084f},   // first widening
        {0.6f, 61.3333f, 0.036f},   // second widening, from 60 again
        {1.2f, 68, 0.116f},         // first narrowing (the second widening would be at 69.3)
        {1.7f, 68, 0.116f},         // second narrowing (the first would be at 63)
        {2.2f, 63, 0.056f},         // still the second: the first ended at 2 s
        {2.5f, 60, 0.02f},
    };
    for (const Sample& s : samples) {
        EXPECT_NEAR(fov_at(s.seconds), s.fov, 1e-3f) << "at " << s.seconds << " s";
        EXPECT_NEAR(blur_at(s.seconds), s.blur, 1e-4f) << "at " << s.seconds << " s";
    }
}

TEST_F(BoostCameraTest, PauseFreezesTheTransition) {
    run(0.3f, {0});  // 0.32 s of frames
    const float held = cam->field_of_view;
    world.time().scale = 0;
    for (int i = 0; i < 50; ++i) world.step(step);
    EXPECT_FLOAT_EQ(cam->field_of_view, held);
    EXPECT_TRUE(boost->_isLerping);
    world.time().scale = 1;
    world.step(step);
    EXPECT_NEAR(cam->field_of_view, 60 + 10 * (0.34f / 0.75f), 1e-3f);  // picks up where it stopped
}

TEST_F(BoostCameraTest, StartLerpingRunsTheCurrentTransitionAgain) {
    run(2.5f, {0});
    boost->StartLerping();
    world.step(step);
    world.step(step);
    EXPECT_NEAR(cam->field_of_view, 70 - 10 * (0.04f / 1.0f), 1e-3f);
}

// A boost shakes the camera by 0.1, which decays at decreaseFactor per scaled second.
TEST_F(BoostCameraTest, BoostShakesTheCameraAboutItsRestAndSettles) {
    shake->originalPosition = {0, 2, -5};
    boost->StartBoost();
    EXPECT_FLOAT_EQ(shake->shakeStrength, 0.1f);
    EXPECT_FLOAT_EQ(shake->shake, 0.1f);
    world.step(step);
    const engine::Vec3 offset = camera_object.transform().local_position - shake->originalPosition;
    EXPECT_GT(engine::length(offset), 0);
    EXPECT_LE(engine::length(offset), 0.1f + 1e-6f);
    EXPECT_NEAR(shake->shake, 0.08f, 1e-6f);

    world.time().scale = 0;  // paused: it jitters on, but does not decay
    for (int i = 0; i < 10; ++i) world.step(step);
    EXPECT_NEAR(shake->shake, 0.08f, 1e-6f);
    world.time().scale = 1;
    for (int i = 0; i < 6; ++i) world.step(step);
    EXPECT_EQ(shake->shake, 0);
    EXPECT_EQ(camera_object.transform().local_position, shake->originalPosition);
}

}  // namespace
