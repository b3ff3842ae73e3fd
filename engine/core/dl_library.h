#pragma once
// A C library opened on first use (dlopen) rather than linked, for the ones that a run may never
// need and whose loading is a large share of a start-up (libcurl, libzip). Its functions are
// looked up by name into a table of pointers, once per process; the library then stays open
// for the life of the process.

#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class DlLibrary {
public:
    explicit DlLibrary(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) {
            const char* why = dlerror();
            error = std::string(soname) + " cannot be loaded: " + (why ? why : "unknown reason");
        }
    }

    // Fills `out`; the first function missing is the error.
    template <class F>
    void resolve(const char* name, F& out) {
        out = handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
        if (!out && error.empty()) error = std::string(soname_) + " has no " + name;
    }

    std::string error;  // empty while every step succeeded

private:
    const char* soname_;
    void* handle_;
};

// The table that `load` fills, loaded once (thread-safe); null, with the reason in `error`, when
// `load` returned one.
template <class Table>
const Table* load_once(std::string (*load)(Table&), std::string& error) {
    static std::once_flag once;
    static Table table{};
    static std::string why;
    std::call_once(once, [load] { why = load(table); });
    if (!why.empty()) {
        error = why;
        return nullptr;
    }
    return &table;
}

// The paths of the shared objects loaded now (the program's own entry, unnamed, left out). A
// list to open them from afterwards: a dlopen inside dl_iterate_phdr's callback takes the
// loader's locks in the other order from a dlopen on another thread, and the two can wait for
// each other for ever.
inline std::vector<std::string> loaded_libraries() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

}  // namespace engine
