#pragma once
// What the app benchmarks share: a game started on fresh progress, and the figures of a run of
// frames (milliseconds of a duration, percentiles of a list, the frame figures every windowed
// case reports, the process's peak memory).

#include "app/runtime.h"
#include "app/window_loop.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// The largest resident memory of the process so far (VmHWM), MB.
inline double peak_memory_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;  // kB
    return 0;
}

// Starts the peak over from the memory resident now, so that a later peak_memory_mb() is the
// peak of what follows (false where the kernel does not allow it).
inline bool restart_peak_memory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// CPU time of the whole process so far (every thread: the renderer's workers too), ms. On a
// shared machine it moves less with the load than wall time does.
inline double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms_of = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms_of(usage.ru_utime) + ms_of(usage.ru_stime);
}

// Frames of a window: cost (step, drawing and showing, without the pacing sleep) and draw calls.
struct Frames {
    std::vector<double> frame_ms;
    std::vector<int> draw_calls;
    double cpu_ms = 0;  // of the process over these frames (set by whoever runs them)

    void add(double ms, int calls) {
        frame_ms.push_back(ms);
        draw_calls.push_back(calls);
    }
    // <prefix>_fps_median, _frame_median_ms, _frame_p99_ms, _over_16_7ms (frames over the
    // 60 Hz budget), _draw_calls_median, _draw_calls_max and _cpu_per_frame_ms.
    void report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "_fps_median"] = 1000 / percentile(frame_ms, 50);
        state.counters[prefix + "_frame_median_ms"] = percentile(frame_ms, 50);
        state.counters[prefix + "_frame_p99_ms"] = percentile(frame_ms, 99);
        state.counters[prefix + "_over_16_7ms"] =
            double(std::count_if(frame_ms.begin(), frame_ms.end(), [](double f) { return f > 1000.0 / 60; }));
        state.counters[prefix + "_draw_calls_median"] = percentile(draw_calls, 50);
        state.counters[prefix + "_draw_calls_max"] = percentile(draw_calls, 100);
        if (cpu_ms > 0) state.counters[prefix + "_cpu_per_frame_ms"] = cpu_ms / double(frame_ms.size());
    }
};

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
    auto rt = app::Runtime::start(options, error);
    // Consent answered on an earlier start: the menu runs instead of waiting on the dialog.
    if (rt) rt->prefs->set_int("showConsent", 1);
    return rt;
}

}  // namespace bench
