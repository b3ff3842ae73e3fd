// The window shell of this build: SDL's window and display probe, the GL renderer and UI
// painter through WindowLoop, OpenAL sound, the browser through SDL.

#include "app/window_loop.h"

#include "engine/audio/openal_device.h"
#include "engine/platform/browser_pages.h"
#include "engine/platform/window.h"

namespace app {

namespace {

class LinkedWindowShell final : public WindowShell {
public:
    bool display_available(std::string& error) const override { return engine::Window::display_available(error); }
    void settle() const override { engine::Window::settle(); }
    std::unique_ptr<engine::AudioDevice> open_audio(engine::World& world) const override {
        return std::make_unique<engine::OpenAlDevice>(world);
    }
    std::unique_ptr<engine::ExternalPages> open_pages() const override {
        return std::make_unique<engine::BrowserPages>();
    }
    std::unique_ptr<GameWindow> open_window(Runtime& runtime, bool windowed, std::string& error) const override {
        return WindowLoop::open(runtime, windowed, error);
    }
};

}  // namespace

const WindowShell& linked_window_shell() {
    static const LinkedWindowShell shell;
    return shell;
}

}  // namespace app

// The window module's entry (see app/window_module.h).
extern "C" __attribute__((visibility("default"))) const app::WindowShell* dragrace_window_shell() {
    return &app::linked_window_shell();
}
