#pragma once
// Window: the game's SDL2 window with an OpenGL ES 3.0 context (the calls an Android build
// makes), vsync on. Full screen on the desktop's own mode unless opened windowed; follows
// the screen settings that scripts change, and writes the size it really got back into them.

#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/platform/pixels.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

// A GL context that shares a window's objects (textures, buffers, programs; not vertex arrays
// or framebuffers), for work on another thread while the window's own context draws: uploads
// that the frame needs only later. It draws into a hidden window of its own, never shown, so
// it can be current on its thread while the window is current on the drawing thread.
// Destroyed on the window's thread, current nowhere, before the window.
class SharedContext {
public:
    ~SharedContext();
    SharedContext(const SharedContext&) = delete;
    SharedContext& operator=(const SharedContext&) = delete;

    // Current on the calling thread from now on (one thread at a time, never the window's);
    // false, with the reason.
    bool make_current(std::string& error);
    // Current on no thread, everything asked of it done (glFinish): what it made is whole
    // for the window's context to bind from then on. On the thread it was current on, whose
    // SDL state it lets go.
    void release();

private:
    friend class Window;
    SharedContext() = default;
    SDL_Window* surface_ = nullptr;
    void* context_ = nullptr;
};

struct WindowOptions {
    std::string title = "dragrace";
    bool windowed = false;  // never full screen, whatever the scripts ask
};

class Window {
public:
    // Opens the window as `screen` asks (its size; full screen unless windowed) and writes
    // the real size back. Null, with SDL's reason, when no display or no GLES 3.0 context.
    static std::unique_ptr<Window> open(ScreenSettings& screen, const WindowOptions& options, std::string& error);
    // Whether a visible window can open here, asked before anything else starts (sound, saved
    // progress), so a run without a display says so first and alone. False, with the reason.
    // The display found stays connected for the window opened next, and the GL driver starts
    // loading for it on a thread of its own.
    static bool display_available(std::string& error);
    // Waits until the GL driver that display_available began loading is loaded: before the
    // program ends (a window that opens waits for it itself).
    static void settle();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A context sharing this window's GL objects (see SharedContext); the window's context stays
    // current here. Null, with SDL's reason, where none can be made.
    std::unique_ptr<SharedContext> share_context(std::string& error);

    // Game controllers from now on: their scan of the system's devices is left until the
    // first frame is shown. Once; a failure is logged and the keys still work.
    void start_controllers();

    // Applies what changed in `screen` since the last call (size, full screen, sleep
    // timeout) and writes the real size back.
    void apply(ScreenSettings& screen);
    // The window was resized by the person or the system.
    void resized(ScreenSettings& screen, int width, int height);

    // Starts a frame: the viewport covers the window, cleared to `color`.
    void clear(Color color);
    // The frame drawn so far, from the bottom-left `width` × `height` pixels (call before present).
    Pixels read_pixels(int width, int height) const;
    void present();

    int width() const;
    int height() const;
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    std::string driver() const;

private:
    Window() = default;
    void apply_sleep(int sleep_timeout);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool windowed_ = false;
    bool controllers_ = false;
    ScreenSettings applied_;
};

}  // namespace engine
