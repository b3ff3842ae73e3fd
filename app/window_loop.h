#pragma once
// WindowLoop: the game in a window, on real time. Each frame: the person's events into the
// world's input, the screen settings the scripts changed applied, the screen cleared, one
// world step of the real time that passed, the screenshots asked for written, the frame shown.
//
// While open it sets the runtime's frame and screenshot hooks, so an automation script runs
// in the window too; the screenshot of `screenshot FILE` is of the next frame drawn.

#include "app/runtime.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/frame_capture.h"
#include "engine/platform/frame_clock.h"
#include "engine/platform/window.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

class WindowLoop {
public:
    // Opens the window (full screen unless `windowed`); screenshots go to the data folder.
    // Null, with the reason, when no display can be opened.
    static std::unique_ptr<WindowLoop> open(Runtime& runtime, bool windowed, std::string& error);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    void frame();
    // Frames until the game quits (the window closed, or a script of the game quit).
    void play();

    const engine::EventPump& events() const { return pump_; }

private:
    WindowLoop(Runtime& runtime, std::unique_ptr<engine::Window> window);

    Runtime& rt_;
    std::unique_ptr<engine::Window> window_;
    engine::EventPump pump_;
    engine::FrameClock clock_;
    engine::FrameCapture capture_;
    std::vector<std::string> capture_failures_;  // of the last frame
};

}  // namespace app
