// One frame in which many waiting routines are checked: all of them resume (a frame wait, a
// short timed wait) or none does (a long timed wait, to show the cost of merely waiting).

#include "engine/core/world.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float frame_seconds = 1.0f / 60;
constexpr int hosts = 100;

class Host : public engine::Component {
public:
    std::int64_t resumes = 0;

    engine::Routine EveryFrame() {
        while (true) {
            co_await engine::next_frame();
            ++resumes;
        }
    }
    // Shorter than a frame: due again in every frame.
    engine::Routine ShortWait() {
        while (true) {
            co_await engine::wait_seconds(0.001f);
            ++resumes;
        }
    }
    engine::Routine LongWait() {
        while (true) {
            co_await engine::wait_seconds(3600);
            ++resumes;
        }
    }
};

using Start = engine::Routine (Host::*)();

void ResumeRoutines(benchmark::State& state, Start start, bool all_due) {
    const int routines = int(state.range(0));
    engine::World world;
    std::vector<Host*> spread;
    for (int h = 0; h < hosts; ++h)
        spread.push_back(&world.create("Host_" + std::to_string(h)).add_component<Host>());
    for (int r = 0; r < routines; ++r) {
        Host& host = *spread[std::size_t(r % hosts)];
        host.start_routine((host.*start)());
    }
    world.step(frame_seconds);  // every routine has waited once: the frames below are steady
    if (world.scheduler().routine_count() != std::size_t(routines)) {
        state.SkipWithError("not every routine is waiting");
        return;
    }
    auto resumes = [&] {
        std::int64_t sum = 0;
        for (const Host* h : spread) sum += h->resumes;
        return sum;
    };
    const std::int64_t before = resumes();
    for (auto _ : state) world.step(frame_seconds);
    const std::int64_t expected = all_due ? std::int64_t(state.iterations()) * routines : 0;
    if (resumes() - before != expected) state.SkipWithError("routines resumed a wrong number of times");
    state.counters["per_routine"] = benchmark::Counter(
        double(routines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(ResumeRoutines, next_frame, &Host::EveryFrame, true)
    ->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResumeRoutines, wait_seconds_short, &Host::ShortWait, true)
    ->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResumeRoutines, wait_seconds_none_due, &Host::LongWait, false)
    ->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
