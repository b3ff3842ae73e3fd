#pragma once
// A real window with a GLES 3.0 context for tests that draw: SDL's offscreen driver (an EGL
// pbuffer on Mesa's software renderer) when it works, else the system's display. Tests skip
// when neither opens.

#include "engine/core/dl_library.h"
#include "engine/platform/window.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>

// Mesa's drivers keep a few allocations for the life of the process. They are let go by
// library name; pin_gl_libraries() keeps the drivers mapped so that the leak check can name them.
extern "C" inline const char* __lsan_default_suppressions() {
    return "leak:libLLVM\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\n";
}

namespace test_support {

inline void pin_gl_libraries() {
    for (const std::string& path : engine::loaded_libraries())
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// A windowed window of `screen`'s size, or null with every driver's reason in `why_not`.
inline std::unique_ptr<engine::Window> open_gl_window(engine::ScreenSettings& screen, std::string& why_not) {
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string keep = before ? before : "";
    for (const char* driver : {"offscreen", "x11", "wayland"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        std::string error;
        auto window = engine::Window::open(screen, {"test window", true}, error);
        if (window) {
            pin_gl_libraries();
            return window;
        }
        why_not += std::string(why_not.empty() ? "" : "; ") + driver + ": " + error;
    }
    if (before)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    return nullptr;
}

}  // namespace test_support
