#include "game/cameras/camera_321.h"
#include "game/race_ui/countdown_321.h"

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "game/fx/random_lerp.h"
#include "game/race/game_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::GameManager;

constexpr float frame = 0.125f;

// The countdown overlay with a 3-second clip whose last event calls AnimEnd.
class CountdownTest : public ::testing::Test {
protected:
    CountdownTest() {
        GameManager::GameStart = false;
        overlay.set_active(false);
        overlay.add_component<game::_321>();
        animator = &overlay.add_component<engine::Animator>();
        animator->play_on_awake = false;
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->length = 3;
        clip->events = {{3, "AnimEnd", {}}};
        animator->add_clip("Countdown", clip);
        overlay.set_active(true);
        animator->play("Countdown");
    }
    ~CountdownTest() override { GameManager::GameStart = false; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(frame);
    }
    // The race director's part: act on the flag and clear it.
    int starts_seen() {
        if (!GameManager::GameStart) return 0;
        GameManager::GameStart = false;
        return 1;
    }

    engine::World world;
    engine::GameObject& overlay = world.create("Countdown");
    engine::Animator* animator = nullptr;
};

TEST_F(CountdownTest, RaisesGameStartAtTheEndOfItsClip) {
    frames(23);
    EXPECT_FALSE(GameManager::GameStart);
    frames(1);  // 3 s
    EXPECT_TRUE(GameManager::GameStart);
}

// Return skips the countdown at once; the clip's end raises the flag again and the
// director handles each raise.
TEST_F(CountdownTest, ReturnRaisesGameStartAtOnceAndTheClipEndAgain) {
    frames(8);
    world.input().keys_down.push_back("Return");
    frames(1);
    EXPECT_EQ(starts_seen(), 1);
    int later = 0;
    for (int i = 0; i < 15; ++i) {
        frames(1);
        later += starts_seen();
    }
    EXPECT_EQ(later, 1);
}

TEST_F(CountdownTest, OtherKeysDoNothing) {
    world.input().keys_down = {"Escape", "K"};
    frames(1);
    EXPECT_FALSE(GameManager::GameStart);
}

// The intro camera leaves its rig after 0.5 s, hands over to the race camera 4 s later and
// starts its own wander.
class IntroCameraTest : public ::testing::Test {
protected:
    IntroCameraTest() {
        rig.transform().local_position = {10, 0, 0};
        intro.transform().local_position = {0, 2, -3};
        race_camera.set_active(false);
        intro.set_active(false);
        camera = &intro.add_component<game::Camera_321>();
        camera->mainCamera = &race_camera;
        lerp = &intro.add_component<game::RandomLerp>();
        intro.set_active(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(frame);
    }

    engine::World world;
    engine::GameObject& rig = world.create("CutScene");
    engine::GameObject& intro = world.create("IntroCamera", &rig);
    engine::GameObject& race_camera = world.create("MainCamera");
    game::Camera_321* camera = nullptr;
    game::RandomLerp* lerp = nullptr;
};

TEST_F(IntroCameraTest, DetachesThenHandsOverToTheRaceCamera) {
    // It starts in the first frame, at 0.125 s of game time.
    frames(4);
    EXPECT_EQ(intro.parent(), &rig);
    frames(1);  // 0.5 s after its start
    EXPECT_EQ(intro.parent(), nullptr);
    EXPECT_EQ(intro.transform().position(), (engine::Vec3{10, 2, -3}));
    rig.transform().local_position = {0, 0, 0};  // the rig moves on without it
    frames(31);
    EXPECT_TRUE(intro.active_self());
    EXPECT_FALSE(lerp->isLerping);
    frames(1);  // 4.5 s after its start
    EXPECT_TRUE(race_camera.active_self());
    EXPECT_FALSE(intro.active_self());
    EXPECT_TRUE(lerp->isLerping);
    EXPECT_EQ(lerp->initialPosition, (engine::Vec3{10, 2, -3}));
}

TEST_F(IntroCameraTest, PauseHoldsTheWaits) {
    frames(2);
    world.time().scale = 0;
    frames(40);
    EXPECT_EQ(intro.parent(), &rig);
    world.time().scale = 1;
    frames(35);  // 4.5 s of game time after its start
    EXPECT_TRUE(race_camera.active_self());
    EXPECT_FALSE(intro.active_self());
}

TEST_F(IntroCameraTest, HandsOverWithoutAWander) {
    world.destroy(*lerp);
    frames(37);
    EXPECT_TRUE(race_camera.active_self());
    EXPECT_FALSE(intro.active_self());
}

}  // namespace
