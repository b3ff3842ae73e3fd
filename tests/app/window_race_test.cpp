// Level 1 played in a real window (SDL's offscreen EGL driver on Mesa's software renderer,
// GLES held to 3.0) on real time by the perfect bot, through tests/app/window_race.script.
// The screenshots stay in the build folder (window_shots/) for people to look at; the test
// checks in them what a person would check.

#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "app/window_loop.h"
#include "engine/platform/png.h"

#include "tests/support/gl_window.h"
#include "tests/support/screen_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Pixels;
using namespace test_support;

class WindowRace : public testing::Test {
protected:
    void SetUp() override {
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        fs::remove_all(shots);
        fs::create_directories(shots / "data");
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = shots / "data";
        options.seed = 1;
        options.headless = false;
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        runtime->world.screen().width = 1024;
        runtime->world.screen().height = 576;
        window = app::WindowLoop::open(*runtime, true, error);
        if (!window) GTEST_SKIP() << "no GLES 3.0 window: " << error;
        test_support::pin_gl_libraries();
        ASSERT_TRUE(runtime->load_first_scene("1", error)) << error;
    }
    Pixels shot(const std::string& name) {
        std::string error;
        auto p = engine::read_png(shots / name, error);
        if (!p) {
            ADD_FAILURE() << error;
            return {};
        }
        return *p;
    }

    const fs::path shots = fs::path(WINDOW_SHOTS_DIR);
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::WindowLoop> window;
};

TEST_F(WindowRace, LevelOneShowsTheCountdownTheTachometerAndTheResultsInEnglishAndArabic) {
    const fs::path script_file = fs::path(DRAGRACE_TESTS_DIR) / "app" / "window_race.script";
    std::string error;
    auto script = app::parse_script(read_text(script_file), script_file.string(), error);
    ASSERT_TRUE(script) << error;
    const fs::path here = fs::current_path();
    fs::current_path(shots);
    std::ostringstream out;
    const int status = app::Runner(*runtime, 60, out).run(*script);
    fs::current_path(here);
    ASSERT_EQ(status, 0) << out.str();

    const engine::World& world = runtime->world;
    const Pixels countdown = shot("countdown.png"), green_needle = shot("tacho_green.png"),
                 needle_out = shot("tacho_out.png"), complete = shot("complete.png");
    ASSERT_EQ(countdown.width, 1024);
    ASSERT_EQ(countdown.height, 576);

    // A drawn scene, not a cleared screen: the sky above and the road below are many colours.
    EXPECT_GT(colours(countdown, {0, 0, 1024, 200}), 6);
    EXPECT_GT(colours(countdown, {0, 400, 1024, 576}), 6);

    // K drew the frame again at 4 times the screen, not an enlarged copy: somewhere a block
    // of 4 x 4 pixels is not all one colour.
    const Pixels big = shot("data/Screenshot1.png");
    ASSERT_EQ(big.width, 4096);
    ASSERT_EQ(big.height, 2304);
    bool detail = false;
    for (int by = 0; by < big.height / 4 && !detail; by += 7)
        for (int bx = 0; bx < big.width / 4 && !detail; bx += 7)
            for (int i = 1; i < 16 && !detail; ++i) {
                const Rgb a = at(big, bx * 4, by * 4), b = at(big, bx * 4 + i % 4, by * 4 + i / 4);
                detail = a.r != b.r || a.g != b.g || a.b != b.b;
            }
    EXPECT_TRUE(detail) << "the 4x screenshot is the screen enlarged";

    // The tachometer's needle is green inside the shift window and not outside it. The dial
    // without its top band, where the shift prompts come and go.
    Area meter = area_of(world, "Canvas/Meter");
    meter.y0 += (meter.y1 - meter.y0) / 5;
    const int inside = count(green_needle, meter, green), outside = count(needle_out, meter, green);
    EXPECT_GT(inside - outside, 300) << "green pixels on the tachometer: " << inside << " inside the window, "
                                    << outside << " outside";

    // The level-complete panel covers its place on the screen.
    const Area panel = area_of(world, "Canvas/LevelComplete");
    EXPECT_GT(changed(countdown, complete, panel), 0.5);

    // The Arabic race shows its own pictures where the texts are: the Perfect banner differs
    // from the English one in the same place.
    const Pixels perfect = shot("perfect.png"), perfect_ar = shot("perfect_ar.png");
    const Area banner = area_of(world, "Canvas/Banners/Perfect");
    EXPECT_GT(changed(countdown, perfect, banner), 0.1) << "the Perfect banner is not on screen";
    EXPECT_GT(changed(perfect, perfect_ar, banner), 0.05) << "the Arabic banner looks like the English one";
}

}  // namespace
