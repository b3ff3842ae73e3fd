// The K key's 4x screenshot in a real window on a fixed frame step: it is drawn over the frames
// after the press while the game goes on, shows the frame of the press (not a later one), a
// picture still being drawn is completed when the screenshots are finished, and a press
// during another's drawing gets its own picture.

#include "tests/app/window_fixture.h"

#include "engine/platform/screen_capture.h"

#include "tests/support/picture_compare.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using test_support::compare_pictures;
using test_support::half_size;

class WindowScreenshot : public test_support::WindowGame {
protected:
    WindowScreenshot() : WindowGame(WINDOW_SCREENSHOT_SHOTS_DIR) {}
    void SetUp() override {
        start("1");
        if (IsSkipped() || HasFatalFailure()) return;
        window->set_frame_step(1.0f / 60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) window->frame();
    }
    // A picture of the screen as it is drawn in the next frame.
    void capture_next_frame(const std::string& name) {
        runtime->world.service<engine::ScreenCapture>()->capture(name, 1);
    }
};

TEST_F(WindowScreenshot, KShowsTheFrameOfThePressAndFinishingCompletesIt) {
    frames(90);  // the intro camera is on its way
    runtime->world.input().keys_down.push_back("K");
    capture_next_frame("press.png");
    window->frame();
    EXPECT_EQ(window->screenshots_drawing(), 1u) << "the 4x picture was not left to the next frames";
    frames(30);
    EXPECT_EQ(window->screenshots_drawing(), 1u) << "the 4x picture was drawn in few frames";
    capture_next_frame("later.png");
    window->frame();
    EXPECT_TRUE(window->finish_screenshots().empty());
    EXPECT_EQ(window->screenshots_drawing(), 0u);

    const engine::Pixels big = shot("data/Screenshot1.png"), press = shot("data/press.png"),
                         later = shot("data/later.png");
    ASSERT_EQ(big.width, 4096);
    ASSERT_EQ(big.height, 2304);
    ASSERT_EQ(press.width, 1024);
    // At the screen's size, the 4x picture looks like the frame of the press, not like one
    // drawn half a second later.
    const engine::Pixels small = half_size(half_size(big));
    const auto to_press = compare_pictures(small, press), to_later = compare_pictures(small, later);
    std::printf("the 4x picture at 1x against the frame of the press: %s\nagainst a later frame: %s\n",
                to_press.describe().c_str(), to_later.describe().c_str());
    // (Edges and small texts drawn four times finer differ a little everywhere; what moved in
    // between, the countdown's number say, differs a lot in one place.)
    EXPECT_LT(to_press.mean, 2.5) << to_press.describe();
    EXPECT_LT(to_press.mean, to_later.mean) << "the 4x picture is not of the frame of the press";
    EXPECT_LT(to_press.worst_block * 3, to_later.worst_block) << "the 4x picture is not of the frame of the press";
}

// A second press while the first picture is still being drawn: it waits its turn, takes the
// first one's targets, and shows its own frame.
TEST_F(WindowScreenshot, APressWhileAPictureIsDrawnGetsAPictureOfItsOwnFrame) {
    frames(90);
    runtime->world.input().keys_down.push_back("K");
    capture_next_frame("first.png");
    window->frame();
    frames(40);
    runtime->world.input().keys_down.push_back("K");
    capture_next_frame("second.png");
    window->frame();
    EXPECT_EQ(window->screenshots_drawing(), 2u);
    while (window->screenshots_drawing() > 0) window->frame();  // both on their own
    EXPECT_TRUE(window->finish_screenshots().empty());

    const engine::Pixels first = shot("data/first.png"), second = shot("data/second.png");
    const engine::Pixels big_first = half_size(half_size(shot("data/Screenshot1.png")));
    const engine::Pixels big_second = half_size(half_size(shot("data/Screenshot2.png")));
    ASSERT_EQ(big_second.width, 1024);
    const auto second_to_own = compare_pictures(big_second, second), second_to_first = compare_pictures(big_second, first);
    const auto first_to_own = compare_pictures(big_first, first);
    std::printf("second 4x at 1x against its frame: %s\nagainst the first's: %s\n", second_to_own.describe().c_str(),
                second_to_first.describe().c_str());
    EXPECT_LT(first_to_own.mean, 2.5) << first_to_own.describe();
    EXPECT_LT(second_to_own.mean, 2.5) << second_to_own.describe();
    EXPECT_LT(second_to_own.worst_block * 3, second_to_first.worst_block) << "the second picture is not of its frame";
}

}  // namespace
