#pragma once
// A game in a real window (SDL's offscreen EGL driver on Mesa's software renderer, GLES held to
// 3.0) on real time, driven by an automation script; its screenshots stay in `shots` for people
// to look at. Skips when no GLES 3.0 window opens.

#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "app/window_loop.h"
#include "engine/content/bundle_source.h"
#include "engine/platform/png.h"

#include "tests/support/gl_window.h"
#include "tests/support/screen_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace test_support {

class WindowGame : public testing::Test {
protected:
    explicit WindowGame(std::filesystem::path shots_dir) : shots(std::move(shots_dir)) {}

    // Opens the game in a 1024 x 576 window on fresh progress and loads `scene` (the first of
    // the list when empty); `adjust` may change the options first.
    void start(const std::string& scene, const std::function<void(app::RuntimeOptions&)>& adjust = {}) {
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots / "data");
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = shots / "data";
        options.seed = 1;
        options.headless = false;
        options.shell = &app::linked_window_shell();
        if (adjust) adjust(options);
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        runtime->world.screen().width = 1024;
        runtime->world.screen().height = 576;
        window = app::WindowLoop::open(*runtime, true, error);
        if (!window) GTEST_SKIP() << "no GLES 3.0 window: " << error;
        pin_gl_libraries();
        // The level scenes arrive as the bootstrap brings them, after the window painted the
        // app's sprites: the next frame paints the bundle's (the race's HUD) as well.
        auto bundle = engine::open_bundle_file(DRAGRACE_GAMEPLAY_BUNDLE, error);
        ASSERT_TRUE(bundle) << error;
        runtime->content.mount_front(std::move(bundle));
        ASSERT_TRUE(runtime->load_first_scene(scene, error)) << error;
    }

    // Runs tests/app/`name` with the screenshots going to `shots`; fails with the runner's output.
    void run_script(const std::string& name) {
        const std::filesystem::path file = std::filesystem::path(DRAGRACE_TESTS_DIR) / "app" / name;
        std::string error;
        auto script = app::parse_script(read_text(file), file.string(), error);
        ASSERT_TRUE(script) << error;
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(shots);
        std::ostringstream out;
        const int status = app::Runner(*runtime, 60, out).run(*script);
        std::filesystem::current_path(here);
        ASSERT_EQ(status, 0) << out.str();
    }

    engine::Pixels shot(const std::string& name) {
        std::string error;
        auto p = engine::read_png(shots / name, error);
        if (!p) {
            ADD_FAILURE() << error;
            return {};
        }
        return *p;
    }

    const std::filesystem::path shots;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::WindowLoop> window;
};

}  // namespace test_support
