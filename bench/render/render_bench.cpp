// Drawing a level-1 race at 1024 × 576 on Mesa's software renderer: each frame's draw time
// (to glFinish), draw calls and triangles, over the whole race driven by the perfect bot.

#include "bench/render/race_session.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RaceFrames(benchmark::State& state) {
    std::string error;
    auto session = render_bench::RaceSession::open("1", 0, error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> draw_us, calls, triangles;
    for (auto _ : state) {
        session->step();
        draw_us.push_back(session->draw());
        calls.push_back(session->renderer->stats().draw_calls);
        triangles.push_back(session->renderer->stats().triangles);
    }
    state.counters["draw_median_us"] = median(draw_us);
    state.counters["draw_p90_us"] = [&] {
        std::sort(draw_us.begin(), draw_us.end());
        return draw_us[std::min(draw_us.size() - 1, draw_us.size() * 9 / 10)];
    }();
    state.counters["draw_calls_median"] = median(calls);
    state.counters["triangles_median"] = median(triangles);
    state.counters["scene_load_ms"] = session->load_ms;
}

// 1500 frames: the countdown and about 20 s of racing.
BENCHMARK(RaceFrames)->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace
