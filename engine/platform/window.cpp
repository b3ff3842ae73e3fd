#include "engine/platform/window.h"

#include "engine/core/dl_library.h"
#include "engine/log/log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace engine {

namespace {

// SDL's video subsystem, held by every open window (and by a display check until the first
// window opens: the display is then connected to once).
struct VideoRef {
    static bool acquire(std::string& error) {
        if (count() == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = SDL_GetError();
            return false;
        }
        ++count();
        return true;
    }
    static void release() {
        if (--count() == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    static int& count() {
        static int n = 0;
        return n;
    }
    // The display check's hold, let go when a window takes its own.
    static bool& checked() {
        static bool held = false;
        return held;
    }
};

// The GL driver loaded on a thread of its own once the display is found, while the game
// starts: loading it (a large library, and the compiler it brings) is most of what opening the
// first window costs. Mesa's driver opens on an EGL display of its own with no window system
// behind it; once it is loaded it is kept, so that the window's own display finds it loaded.
// Where there is no such display (other drivers, other systems) nothing is done.
class DriverPreload {
public:
    void start() {
        if (!thread_.joinable()) thread_ = std::thread(load);
    }
    void wait() {
        if (thread_.joinable()) thread_.join();
    }
    // Not waited for here: by then the program's end has let go of the driver's own state,
    // which it may still be using (Window::settle waits before the end).
    ~DriverPreload() {
        if (thread_.joinable()) thread_.detach();
    }

private:
    static void load() {
        const auto platform_display =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!platform_display || !extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) return;
        const EGLDisplay display = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) return;
        if (eglInitialize(display, nullptr, nullptr)) {
            // Kept past the display's end (the driver would let go of it).
            for (const std::string& path : loaded_libraries())
                if (path.ends_with("_dri.so")) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            eglTerminate(display);
        }
        eglReleaseThread();
    }
    std::thread thread_;
};

DriverPreload& driver_preload() {
    static DriverPreload preload;
    return preload;
}

constexpr const char* no_display =
    "no display (DISPLAY and WAYLAND_DISPLAY unset; SDL_VIDEODRIVER=offscreen gives an invisible one)";
constexpr const char* no_reachable_display =
    "no display could be reached (DISPLAY or WAYLAND_DISPLAY; SDL_VIDEODRIVER=offscreen gives an invisible one)";

// SDL's video with a display behind it. Without one, SDL probes its drivers (a Wayland probe
// prints to standard error) and falls back to its invisible offscreen driver; only a run that
// asked for that driver (tests, servers) should get a window nobody can see.
bool acquire_display(std::string& error) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool driver_asked = asked && *asked;
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
    if (!driver_asked && !has_x11 && !has_wayland) {
        error = no_display;
        return false;
    }
    // With one kind of display named, only its driver is tried: the others' probes print.
    if (!driver_asked && has_x11 != has_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x11 ? "x11" : "wayland");
#endif
    if (!VideoRef::acquire(error)) {
        error = (driver_asked ? "no display: " : std::string(no_reachable_display) + ": ") + error;
        return false;
    }
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0 &&
        !(driver_asked && SDL_strcasecmp(asked, "offscreen") == 0)) {
        error = no_reachable_display;
        VideoRef::release();
        return false;
    }
    return true;
}

}  // namespace

bool Window::display_available(std::string& error) {
    if (VideoRef::checked()) return true;
    // Only where a window may open: a run with no display says so and nothing else.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool may_open = (asked && *asked) || (x11 && *x11) || (wayland && *wayland);
    if (!acquire_display(error)) return false;
    // Only after SDL's video has started: that may fork a helper (a session bus launcher), and
    // a child forked while another thread loads a library can hang on a lock that thread held.
    if (may_open) driver_preload().start();
    VideoRef::checked() = true;
    return true;
}

std::unique_ptr<Window> Window::open(ScreenSettings& screen, const WindowOptions& options, std::string& error) {
    settle();  // the driver's loader lock would hold up the window's own display anyway
    if (screen.width <= 0 || screen.height <= 0) {
        error = "the screen size " + std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                " is not positive";
        return nullptr;
    }
    if (!acquire_display(error)) return nullptr;
    if (std::exchange(VideoRef::checked(), false)) VideoRef::release();
    std::unique_ptr<Window> w(new Window());
    w->windowed_ = options.windowed;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    screen.fullscreen = !options.windowed;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (screen.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width,
                                  screen.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        VideoRef::release();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        VideoRef::release();
        return nullptr;
    }
    if (SDL_GL_SetSwapInterval(1) != 0) log::info("window: no vsync on this display ({})", SDL_GetError());
    log::info("window: {} x {} on '{}', {}", w->width(), w->height(), w->driver(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    w->apply_sleep(screen.sleep_timeout);
    screen.width = w->width();
    screen.height = w->height();
    w->applied_ = screen;
    return w;
}

Window::~Window() {
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_DestroyWindow(window_);
        VideoRef::release();
    }
}

void Window::settle() { driver_preload().wait(); }

std::unique_ptr<SharedContext> Window::share_context(std::string& error) {
    std::unique_ptr<SharedContext> shared(new SharedContext());
    // The same attributes as the window's context (set when it was made), shared with it.
    shared->surface_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!shared->surface_) {
        error = std::string("no hidden window for a shared GL context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    shared->context_ = SDL_GL_CreateContext(shared->surface_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!shared->context_) error = std::string("no shared GL context: ") + SDL_GetError();
    // Made current here by its making: the window's own context again.
    SDL_GL_MakeCurrent(window_, context_);
    if (!shared->context_) return nullptr;
    return shared;
}

SharedContext::~SharedContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (surface_) SDL_DestroyWindow(surface_);
}

bool SharedContext::make_current(std::string& error) {
    if (SDL_GL_MakeCurrent(surface_, context_) != 0) {
        error = std::string("the shared GL context cannot be made current: ") + SDL_GetError();
        SDL_TLSCleanup();
        return false;
    }
    // A driver that reports success without binding (no GL behind it) is found out here.
    if (!glGetString(GL_VERSION)) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_TLSCleanup();
        error = "the shared GL context did not become current";
        return false;
    }
    return true;
}

void SharedContext::release() {
    glFinish();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_TLSCleanup();  // SDL frees what it keeps for a thread only for threads it made itself
}

void Window::start_controllers() {
    if (controllers_) return;
    // Their devices are announced as if just plugged in (the event pump opens them).
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        controllers_ = true;
    else
        log::error("window: no game controllers: {}", SDL_GetError());
}

void Window::apply(ScreenSettings& screen) {
    if (windowed_) screen.fullscreen = false;
    if (screen.sleep_timeout != applied_.sleep_timeout) apply_sleep(screen.sleep_timeout);
    if (screen.fullscreen != applied_.fullscreen) {
        if (SDL_SetWindowFullscreen(window_, screen.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            log::error("window: cannot switch full screen {}: {}", screen.fullscreen ? "on" : "off", SDL_GetError());
    }
    // Full screen keeps the desktop's mode; the canvas scales to it.
    if (!screen.fullscreen && (screen.width != applied_.width || screen.height != applied_.height)) {
        if (screen.width > 0 && screen.height > 0)
            SDL_SetWindowSize(window_, screen.width, screen.height);
        else
            log::error("window: the screen size {} x {} is not positive", screen.width, screen.height);
    }
    screen.width = width();
    screen.height = height();
    applied_ = screen;
}

void Window::resized(ScreenSettings& screen, int width, int height) {
    screen.width = width;
    screen.height = height;
    applied_.width = width;
    applied_.height = height;
}

void Window::apply_sleep(int sleep_timeout) {
    // The desktop has no per-program timeout: "never" holds the screen saver off, any other
    // value leaves the system's own.
    if (sleep_timeout < 0)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void Window::clear(Color color) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Pixels Window::read_pixels(int width, int height) const {
    Pixels picture{std::max(0, width), std::max(0, height), {}};
    picture.rgba.resize(std::size_t(picture.width) * std::size_t(picture.height) * 4);
    if (picture.rgba.empty()) return picture;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // GL counts rows from the bottom; pictures from the top.
    const std::size_t row = std::size_t(picture.width) * 4;
    for (int y = 0; y < picture.height / 2; ++y)
        std::swap_ranges(picture.rgba.begin() + std::ptrdiff_t(std::size_t(y) * row),
                         picture.rgba.begin() + std::ptrdiff_t(std::size_t(y + 1) * row),
                         picture.rgba.begin() + std::ptrdiff_t(std::size_t(picture.height - 1 - y) * row));
    return picture;
}

void Window::present() { SDL_GL_SwapWindow(window_); }

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

std::string Window::driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace engine
