#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::net {
namespace {

struct Loaded {
    CurlLibrary library{};
    std::string error;  // empty when loaded
};

template <class F>
bool resolve(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out && error.empty()) error = std::string("libcurl has no ") + name;
    return out != nullptr;
}

Loaded load() {
    Loaded loaded;
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = std::string("libcurl.so.4 cannot be loaded: ") + (why ? why : "unknown reason");
        return loaded;
    }
    CurlLibrary& l = loaded.library;
    std::string& e = loaded.error;
    resolve(handle, "curl_global_init", l.global_init, e);
    resolve(handle, "curl_easy_init", l.easy_init, e);
    resolve(handle, "curl_easy_setopt", l.easy_setopt, e);
    resolve(handle, "curl_easy_getinfo", l.easy_getinfo, e);
    resolve(handle, "curl_easy_strerror", l.easy_strerror, e);
    resolve(handle, "curl_easy_cleanup", l.easy_cleanup, e);
    resolve(handle, "curl_multi_init", l.multi_init, e);
    resolve(handle, "curl_multi_add_handle", l.multi_add_handle, e);
    resolve(handle, "curl_multi_remove_handle", l.multi_remove_handle, e);
    resolve(handle, "curl_multi_perform", l.multi_perform, e);
    resolve(handle, "curl_multi_info_read", l.multi_info_read, e);
    resolve(handle, "curl_multi_poll", l.multi_poll, e);
    resolve(handle, "curl_multi_cleanup", l.multi_cleanup, e);
    if (e.empty() && l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) e = "libcurl could not be initialised";
    // The handle stays open for the life of the process: transfers may run until its end.
    return loaded;
}

}  // namespace

const CurlLibrary* curl_library(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace engine::net
