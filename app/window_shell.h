#pragma once
// WindowShell: what a run in a window adds to the game, and what a headless run never loads:
// the display check, the window with its drawing, sound output and the system browser (SDL,
// GL and OpenAL). The `dragrace` executable finds it in the window module beside it, loaded
// only when a window is asked for (app/window_module.h); tests and benchmarks that open a
// window link it in (`linked_window_shell` in app/window_loop.h).

#include <memory>
#include <string>

namespace engine {
class AudioDevice;
class ExternalPages;
class World;
}  // namespace engine

namespace app {

class Runtime;

// A window open on a running game.
class GameWindow {
public:
    virtual ~GameWindow() = default;
    // Frames until the game quits (the window closed, or a script of the game quit).
    virtual void play() = 0;
    // Why the window stopped the game on its own (the UI's pictures, made while its first
    // frame drew the scene, could not be); empty when it did not.
    virtual std::string failure() const = 0;
};

class WindowShell {
public:
    virtual ~WindowShell() = default;
    // Whether a visible window can open here; false, with the reason. Asked before sound and
    // saved progress start, so that a run without a display says so first and alone.
    virtual bool display_available(std::string& error) const = 0;
    // Waits for what display_available began in the background (the GL driver loading);
    // before the program ends.
    virtual void settle() const = 0;
    // The sound output of a window run (silent, with one log line, where no output opens).
    virtual std::unique_ptr<engine::AudioDevice> open_audio(engine::World& world) const = 0;
    // The pages of a window run: handed to the system's browser.
    virtual std::unique_ptr<engine::ExternalPages> open_pages() const = 0;
    // Opens the game's window (full screen unless `windowed`); null, with the reason.
    virtual std::unique_ptr<GameWindow> open_window(Runtime& runtime, bool windowed, std::string& error) const = 0;
};

}  // namespace app
