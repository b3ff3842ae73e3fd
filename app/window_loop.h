#pragma once
// WindowLoop: the game in a window, on real time. Each frame: the person's events into the
// world's input, the screen settings the scripts changed applied, one world step of the real
// time that passed, the 3D scene and then the UI drawn, the screenshots asked for taken (each
// drawn again at its own size; their files written by a worker), the frame shown.
//
// While open it sets the runtime's frame and screenshot hooks, so an automation script runs
// in the window too; the screenshot of `screenshot FILE` is of the next frame drawn.

#include "app/runtime.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/frame_capture.h"
#include "engine/platform/frame_clock.h"
#include "engine/platform/window.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/ui_draw/ui_painter.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace app {

class WindowLoop {
public:
    // Opens the window (full screen unless `windowed`), compiles the renderer and paints the
    // sprites; screenshots go to the data folder. Null, with the reason, when no display can
    // be opened or it cannot draw.
    static std::unique_ptr<WindowLoop> open(Runtime& runtime, bool windowed, std::string& error);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    void frame();
    // Frames until the game quits (the window closed, or a script of the game quit).
    void play();

    // Waits until every screenshot file asked for so far is written (they are encoded on a
    // worker); returns the write failures since the last wait, naming each file.
    std::vector<std::string> finish_screenshots() { return capture_.finish(); }

    // What the last frame cost, for benchmarks.
    struct FrameStats {
        std::chrono::nanoseconds step{}, draw{}, present{};  // present includes waiting for vsync
        int draw_calls = 0;                                   // 3D, post effects and UI
        int triangles = 0;
    };
    const FrameStats& last_frame() const { return stats_; }

private:
    WindowLoop(Runtime& runtime, std::unique_ptr<engine::Window> window, std::unique_ptr<engine::Renderer> renderer,
               std::unique_ptr<engine::UiPainter> painter);
    struct DrawCounts {
        int draw_calls = 0;
        int triangles = 0;
    };
    // The frame at `width` x `height` into the bound framebuffer.
    DrawCounts draw(int width, int height);
    // The frame drawn again at `multiplier` times the screen size, for a screenshot.
    engine::Pixels draw_at(int multiplier);

    Runtime& rt_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::UiPainter> painter_;
    std::unique_ptr<engine::RenderTarget> capture_target_;  // while a larger picture is drawn
    engine::EventPump pump_;
    engine::FrameClock clock_;
    engine::FrameCapture capture_;
    std::vector<std::string> capture_failures_;  // of the last frame
    FrameStats stats_;
    bool shown_ = false;  // a frame has been shown
};

}  // namespace app
