#pragma once
// WindowLoop: the game in a window, on real time. Each frame: the person's events into the
// world's input, the screen settings the scripts changed applied, one world step of the real
// time that passed, the 3D scene and then the UI gathered and drawn, the screenshots asked
// for taken, the frame shown. A screenshot at the screen's size is read from the frame; a
// larger one keeps the frame's gathered scene and UI and is drawn a piece each frame over the
// next frames (LargeScreenshot), so no frame is held up; its file is written by a worker.
//
// While open it sets the runtime's frame and screenshot hooks, so an automation script runs
// in the window too; the screenshot of `screenshot FILE` is of the next frame drawn.

#include "app/large_screenshot.h"
#include "app/painting.h"
#include "app/runtime.h"
#include "app/window_shell.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/frame_capture.h"
#include "engine/platform/frame_clock.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui_draw/ui_painter.h"

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace app {

class WindowLoop final : public GameWindow {
public:
    // Opens the window (full screen unless `windowed`) and compiles the renderer; the sprites
    // are painted meanwhile and go to the GPU while the first frame draws its scene (failure()
    // says when they could not be). Screenshots go to the data folder. Null, with the reason,
    // when no display can be opened or it cannot draw.
    static std::unique_ptr<WindowLoop> open(Runtime& runtime, bool windowed, std::string& error);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    void frame();
    // From now on each frame steps the world by exactly `seconds` and is not held to a pace
    // (tests and benchmarks that need a steady frame rate); 0: real time again.
    void set_frame_step(float seconds) { frame_step_ = seconds; }
    void play() override;
    std::string failure() const override { return failure_; }

    // Draws the rest of every large screenshot still being drawn, then waits until every
    // screenshot file asked for so far is written (they are encoded on a worker); returns the
    // failures since the last wait, naming each file.
    std::vector<std::string> finish_screenshots();
    // Large screenshots asked for and not yet drawn in full.
    std::size_t screenshots_drawing() const { return large_shots_.size(); }

    // What the last frame cost, for benchmarks.
    struct FrameStats {
        std::chrono::nanoseconds step{}, draw{}, present{};  // present includes waiting for vsync
        int draw_calls = 0;                                   // 3D, post effects and UI
        int triangles = 0;
        std::chrono::nanoseconds screenshots{};  // of draw: large screenshots begun and drawn
        bool screenshot_target = false;          // a large screenshot's target was made
    };
    const FrameStats& last_frame() const { return stats_; }

private:
    WindowLoop(Runtime& runtime, std::unique_ptr<engine::Window> window, std::unique_ptr<engine::Renderer> renderer,
               std::unique_ptr<Painting> painting, std::chrono::steady_clock::time_point painting_began);
    // The sprites of every mount, painted into a new atlas (or read back from its cache) on
    // other threads, each page uploaded here as it comes. Null, with the reason, when they
    // cannot be painted.
    static std::unique_ptr<engine::UiPainter> paint(Runtime& runtime, std::string& error);
    // The runtime's sprites read and painted on other threads from now on.
    static std::unique_ptr<Painting> read_and_paint(Runtime& runtime);
    // The painter of the pictures painted since the window opened, once they are on the GPU.
    // False when there is none: they could not be painted, and the game quits with the reason
    // as the window's failure().
    bool take_painter();
    // The renderer's noise texture, once it is drawn (on the painting's thread, or here when it
    // was not); false when it cannot be, and the game quits with the reason as failure().
    bool take_noise();
    // A painter just made (null, with `error`, when it could not be) set up to draw the game's UI.
    static std::unique_ptr<engine::UiPainter> ready(std::unique_ptr<engine::UiPainter> painter,
                                                    const engine::SpriteLibrary& sprites,
                                                    std::chrono::steady_clock::time_point painting, std::string& error);
    // The screenshots asked for during this frame (drawn into the window's framebuffer,
    // whose scene is `scene`): the ones at the screen's size read now, larger ones started.
    void take_screenshots(const engine::SceneFrame& scene);
    // The next piece of the oldest large screenshot, as large as the frame begun at
    // `frame_started` has time left for (all of them, with no limit: `all`); returns its
    // draw calls.
    int draw_screenshots(bool all, std::chrono::steady_clock::time_point frame_started = {});


    Runtime& rt_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::UiPainter> painter_;  // set by the first frame's UI
    std::unique_ptr<Painting> painting_;  // until then; before the window is gone
    std::chrono::steady_clock::time_point painting_began_;
    std::future<unsigned> noise_;  // the renderer's noise texture, until the first frame
    std::string failure_;
    engine::EventPump pump_;
    engine::FrameClock clock_;
    engine::FrameCapture capture_;
    std::deque<std::unique_ptr<LargeScreenshot>> large_shots_;  // oldest first; drawn one at a time
    std::vector<std::string> capture_failures_;  // of the last frame
    std::vector<std::string> drawing_failures_;  // large pictures given up, since the last wait
    double present_ms_ = 4;  // what showing a frame has taken of late
    FrameStats stats_;
    bool shown_ = false;  // a frame has been shown
    float frame_step_ = 0;  // seconds; 0: real time
};

// The window shell built into this program: tests and benchmarks that open a window pass it
// in RuntimeOptions::shell; the executable loads the same shell from its window module.
const WindowShell& linked_window_shell();

}  // namespace app
