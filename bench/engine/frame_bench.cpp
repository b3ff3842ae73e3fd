// The world's own cost per frame: World::step over many live objects, each with one
// component that either does a trivial frame tick or has no tick of its own.

#include "engine/core/world.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float frame_seconds = 1.0f / 60;
// Reports a count as the time spent on each one.
const auto time_per_item = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;

class Counter : public engine::Component {
public:
    std::int64_t frames = 0;

protected:
    void on_frame() override { ++frames; }
};

// Overrides nothing: what remains is what every component costs the frame.
class Idle : public engine::Component {};

template <class C>
std::vector<C*> populate(engine::World& world, int count) {
    std::vector<C*> components;
    components.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        components.push_back(&world.create("Object_" + std::to_string(i)).add_component<C>());
    world.step(frame_seconds);  // runs the starts: every timed frame is a steady one
    return components;
}

void report_per_object(benchmark::State& state) {
    if (state.range(0) > 0)
        state.counters["per_object"] = benchmark::Counter(double(state.range(0)), time_per_item);
}

void FrameWithTicks(benchmark::State& state) {
    engine::World world;
    const auto counters = populate<Counter>(world, int(state.range(0)));
    auto ticks = [&] {
        std::int64_t sum = 0;
        for (const Counter* c : counters) sum += c->frames;
        return sum;
    };
    const std::int64_t before = ticks();
    for (auto _ : state) world.step(frame_seconds);
    if (ticks() - before != std::int64_t(state.iterations()) * state.range(0))
        state.SkipWithError("a component missed a frame tick");
    report_per_object(state);
}
BENCHMARK(FrameWithTicks)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void FrameWithoutTicks(benchmark::State& state) {
    engine::World world;
    populate<Idle>(world, int(state.range(0)));
    if (world.components().size() != std::size_t(state.range(0))) {
        state.SkipWithError("the world does not hold every component");
        return;
    }
    for (auto _ : state) world.step(frame_seconds);
    report_per_object(state);
}
BENCHMARK(FrameWithoutTicks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
