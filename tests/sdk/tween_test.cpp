/*
 * Checks moves of an object's local position, each driven by world steps and controlled through
 * the handle move_local returns. Steps of an eighth of a second make positions exact enough to
 * compare directly. The tests cover arrival, cancelling, pausing and replacing a running move.
 */
#include "sdk/tween/tween.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

class TweenTest : public ::testing::Test {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.125f);
    }
    engine::World world;
    engine::GameObject& showroom = world.create("Showroom");
};

TEST_F(TweenTest, MovesLinearlyAndArrivesExactlyOnTime) {
    showroom.transform().local_position = {1, 2, 3};
    // Half a second is four frames, so x goes from 1 to -3 by 1 per frame, and the handle stops
    // running on the fourth.
    sdk::Tween tween = sdk::move_local(showroom, {-3, 2, 7}, 0.5f);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        xs.push_back(showroom.transform().local_position.x);
        EXPECT_EQ(tween.running(), i < 3);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, -1, -2, -3}));
    EXPECT_EQ(showroom.transform().local_position, (engine::Vec3{-3, 2, 7}));
    // Frames after arrival give the finished move component time to be removed from the object.
    frames(2);
    EXPECT_TRUE(showroom.get_components<sdk::LocalMove>().empty());
}

TEST_F(TweenTest, CancelStopsWhereItIs) {
    sdk::Tween tween = sdk::move_local(showroom, {8, 0, 0}, 1);
    frames(2);
    tween.cancel();
    EXPECT_FALSE(tween.running());
    frames(8);
    // Two of eight frames cover a quarter of the way, 8 * 0.25 = 2, and the eight frames after the
    // cancel add nothing.
    EXPECT_FLOAT_EQ(showroom.transform().local_position.x, 2);
    tween.cancel();  // again: nothing
}

TEST_F(TweenTest, PausedGameHoldsTheMove) {
    sdk::move_local(showroom, {8, 0, 0}, 1);
    world.time().scale = 0;
    frames(4);
    EXPECT_FLOAT_EQ(showroom.transform().local_position.x, 0);
    world.time().scale = 1;
    frames(4);
    EXPECT_FLOAT_EQ(showroom.transform().local_position.x, 4);
}

TEST_F(TweenTest, ANewMoveReplacesTheRunningOne) {
    sdk::Tween first = sdk::move_local(showroom, {8, 0, 0}, 1);
    frames(2);
    // Starts from x = 2, where the first move had got to, and ends the first handle at once.
    sdk::Tween second = sdk::move_local(showroom, {2, 4, 0}, 0.25f);
    EXPECT_FALSE(first.running());
    frames(2);
    EXPECT_EQ(showroom.transform().local_position, (engine::Vec3{2, 4, 0}));
    // A duration of 0 puts the object in place within the call, without a world step.
    sdk::Tween instant = sdk::move_local(showroom, {0, 0, 9}, 0);
    EXPECT_FALSE(instant.running());
    EXPECT_EQ(showroom.transform().local_position, (engine::Vec3{0, 0, 9}));
}

}  // namespace
