/*
 * Checks a panel that opens and closes by moving its openness between 0 and 1 over a set duration.
 * The fixture uses a duration of one second and steps the world by quarter seconds, so each frame
 * moves openness by 0.25. The tests follow that value together with the panel's active state, on
 * real time and on scaled time.
 */
#include "sdk/tween/panel_tween.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

class PanelTweenTest : public ::testing::Test {
protected:
    PanelTweenTest() {
        fade.duration = 1;
        fade.real_time = true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.25f);
    }
    // Declaration order matters: the panel is created in the world, and the tween is added to the
    // panel.
    engine::World world;
    engine::GameObject& panel = world.create("FadePanel");
    sdk::PanelTween& fade = panel.add_component<sdk::PanelTween>();
};

TEST_F(PanelTweenTest, ToggleOpensAndClosesOnRealTimeWhilePaused) {
    world.time().scale = 0;
    fade.toggle();
    EXPECT_TRUE(fade.is_open());
    frames(2);
    EXPECT_FLOAT_EQ(fade.openness, 0.5f);
    frames(2);
    EXPECT_FLOAT_EQ(fade.openness, 1);
    EXPECT_FALSE(fade.is_moving());
    EXPECT_TRUE(panel.active_self());
    fade.toggle();
    EXPECT_FALSE(fade.is_open());
    // Closing from 1, three frames leave 0.25, and the panel stays active until the fourth reaches
    // 0.
    frames(3);
    EXPECT_FLOAT_EQ(fade.openness, 0.25f);
    EXPECT_TRUE(panel.active_self());
    frames(1);
    EXPECT_FLOAT_EQ(fade.openness, 0);
    EXPECT_FALSE(panel.active_self());  // fully closed: out of sight
    fade.toggle();                      // a closed, inactive panel opens again
    EXPECT_TRUE(panel.active_self());
    frames(4);
    EXPECT_FLOAT_EQ(fade.openness, 1);
}

TEST_F(PanelTweenTest, ScaledPanelHoldsWhilePausedAndAToggleMidwayTurnsBack) {
    fade.real_time = false;
    world.time().scale = 0;
    fade.open();
    frames(4);
    EXPECT_FLOAT_EQ(fade.openness, 0);
    world.time().scale = 1;
    // Three frames open it to 0.75, two frames back give 0.25, and three more reach 1 again. A
    // restart from either end would miss these values.
    frames(3);
    fade.toggle();  // opening: closes from where it is
    EXPECT_FALSE(fade.is_open());
    frames(2);
    EXPECT_FLOAT_EQ(fade.openness, 0.25f);
    fade.toggle();  // closing: opens again
    frames(3);
    EXPECT_FLOAT_EQ(fade.openness, 1);
    EXPECT_TRUE(panel.active_self());
}

TEST_F(PanelTweenTest, ZeroDurationSwitchesAtOnce) {
    // No frame is stepped in this test, so each toggle must take effect inside the call.
    fade.duration = 0;
    fade.toggle();
    EXPECT_FLOAT_EQ(fade.openness, 1);
    fade.toggle();
    EXPECT_FLOAT_EQ(fade.openness, 0);
    EXPECT_FALSE(panel.active_self());
}

}  // namespace
