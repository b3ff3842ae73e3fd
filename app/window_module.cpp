#include "app/window_module.h"

#include <dlfcn.h>

namespace app {

std::filesystem::path window_module_path() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : exe.parent_path()) / window_module_file;
}

const WindowShell* load_window_module(std::string& error) {
    static const WindowShell* shell = nullptr;
    if (shell) return shell;
    const auto path = window_module_path();
    // Every symbol bound now: a module that does not fit this executable fails here, whole,
    // rather than at its first call. Its own libraries stay out of the global namespace.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = "cannot load the window module " + path.string() + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    using Entry = const WindowShell* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, window_shell_symbol));
    if (!entry) {
        error = "the window module " + path.string() + " has no " + window_shell_symbol;
        return nullptr;
    }
    shell = entry();
    return shell;
}

}  // namespace app
