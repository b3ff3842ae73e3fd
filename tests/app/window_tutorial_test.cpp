// The tutorial's hint steps in a real window (SDL's offscreen EGL driver on Mesa's software
// renderer, GLES held to 3.0) on real time, through tests/app/window_tutorial.script. The
// screenshots stay in the build folder (window_shots_tutorial/) for people to look at; the
// test checks in them what a person would check: the race dimmed, the control the hint asks
// for and its instruction bright over it, and the instruction in Arabic in the Arabic game.

#include "tests/app/window_fixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Pixels;
using namespace test_support;

double brightness(const Pixels& p, Area a) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, a.y0); y < std::min(p.height, a.y1); y += 2)
        for (int x = std::max(0, a.x0); x < std::min(p.width, a.x1); x += 2, ++n) {
            const Rgb c = at(p, x, y);
            sum += c.r + c.g + c.b;
        }
    return n ? sum / n : 0;
}

class WindowTutorial : public WindowGame {
protected:
    WindowTutorial() : WindowGame(WINDOW_TUTORIAL_SHOTS_DIR) {}
    void SetUp() override { start("10"); }
};

TEST_F(WindowTutorial, EachHintLiftsItsControlAndInstructionOverTheDimmedRaceInEnglishAndArabic) {
    run_script("window_tutorial.script");
    if (HasFatalFailure()) return;

    const engine::World& world = runtime->world;
    const Pixels launch = shot("launch.png"), shift = shot("shift.png"), gear = shot("gear.png");
    ASSERT_EQ(launch.width, 1024);
    ASSERT_EQ(launch.height, 576);

    // The race behind each hint is dimmed: a patch of road clear of every panel, against the
    // same patch a moment after the tap.
    const Area road{665, 430, 800, 570};
    for (const char* name : {"launch", "shift", "gear"}) {
        const Pixels hint = shot(std::string(name) + ".png"), after = shot(std::string("after_") + name + ".png");
        EXPECT_LT(brightness(hint, road), 0.6 * brightness(after, road))
            << name << ": road brightness " << brightness(hint, road) << " under the hint, "
            << brightness(after, road) << " after the tap";
    }

    // The control each hint asks for is as bright as ever while the other hints dim it.
    const Area pedal = area_of(world, "Canvas/InGame/Btn_Accelerate"),
               gear_up = area_of(world, "Canvas/InGame/Btn_GearUp"),
               readout = area_of(world, "Canvas/InGame/Readout");
    EXPECT_GT(brightness(launch, pedal), 1.5 * brightness(shift, pedal));
    EXPECT_GT(brightness(shift, gear_up), 1.5 * brightness(launch, gear_up));
    EXPECT_GT(brightness(gear, readout), 1.5 * brightness(shift, readout));

    // Each instruction is drawn over the race, bright on the dimmed screen.
    const std::pair<const char*, const Pixels*> bubbles[] = {
        {"Canvas/Tutorial/Launch/Bubble", &launch}, {"Canvas/Tutorial/Shift/Bubble", &shift},
        {"Canvas/Tutorial/Gear/Bubble", &gear}};
    const Pixels after_launch = shot("after_launch.png");
    for (const auto& [path, picture] : bubbles) {
        const Area bubble = area_of(world, path);
        EXPECT_GT(changed(after_launch, *picture, bubble) + changed(shot("after_gear.png"), *picture, bubble), 0.4)
            << path << " is not on screen";
        EXPECT_GT(brightness(*picture, bubble), brightness(*picture, road)) << path;
    }

    // The Arabic game shows the Arabic instruction in the same place, the pedal as it was.
    const Pixels launch_ar = shot("launch_ar.png");
    const Area bubble = area_of(world, "Canvas/Tutorial/Launch/Bubble");
    EXPECT_GT(changed(launch, launch_ar, bubble), 0.03) << "the Arabic instruction looks like the English one";
    EXPECT_LT(changed(launch, launch_ar, pedal), 0.05);
}

}  // namespace
