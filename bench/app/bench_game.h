#pragma once
// What the app benchmarks share: a game started on fresh progress, and the figures of a run of
// frames (milliseconds of a duration, percentiles of a list).

#include "app/runtime.h"
#include "app/window_loop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using clock_type = std::chrono::steady_clock;

inline double ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class T>
T percentile(std::vector<T> values, int p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * std::size_t(p) / 100)];
}

// The game on the installed content with fresh progress in `data_dir`; null with the reason.
inline std::unique_ptr<app::Runtime> start_game(const std::filesystem::path& data_dir, bool headless,
                                                std::string& error) {
    std::filesystem::remove_all(data_dir);
    app::RuntimeOptions options;
    options.content_dir = DRAGRACE_CONTENT_DIR;
    options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the level scenes
    options.data_dir = data_dir;
    options.seed = 1;
    options.headless = headless;
    if (!headless) options.shell = &app::linked_window_shell();
    return app::Runtime::start(options, error);
}

}  // namespace bench
