// A whole headless level inside one process, from the game's start to the end panel, driven by
// the perfect bot: the CPU time of the run (how much faster than real time it plays), and the
// distribution of the race frame's cost. Medians of 5 runs.

#include "app/automation/bot.h"
#include "app/runtime.h"
#include "game/race/game_manager.h"
#include "game/race_ui/ui_controller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

constexpr float frame_step = 1.0f / 60;
constexpr int frame_limit = 60 * 60;  // a minute of game time at the most

struct LevelRun {
    bool finished = false;
    int frames = 0;
    std::vector<double> frame_us;  // each frame's cost
};

// `from_menu`: the game starts in the menu scene, as a player's does, and plays a second in it
// before the level loads; what the menu keeps alive stays in for the race. That second's CPU
// time counts in the run, its game time does not.
LevelRun run_level(const std::filesystem::path& data_dir, bool from_menu) {
    std::filesystem::remove_all(data_dir);
    app::RuntimeOptions options;
    options.content_dir = DRAGRACE_CONTENT_DIR;
    options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the level scenes
    options.data_dir = data_dir;
    options.seed = 1;
    std::string error;
    auto rt = app::Runtime::start(options, error);
    LevelRun run;
    if (!rt) return run;
    game::GameManager::Car_Index = 0;
    game::GameManager::Enemy_Index = 1;
    if (from_menu) {
        if (!rt->load_first_scene("Menu", error)) return run;
        for (int i = 0; i < 60; ++i) rt->world.step(frame_step);
        if (!rt->scenes->load_now("1", error)) return run;
    } else if (!rt->load_first_scene("1", error)) {
        return run;
    }
    app::Bot bot;
    bot.set_policy(*rt, app::Bot::Policy::Perfect);
    run.frame_us.reserve(frame_limit);
    for (; run.frames < frame_limit; ++run.frames) {
        const auto start = std::chrono::steady_clock::now();
        bot.before_frame(*rt);
        rt->world.step(frame_step);
        run.frame_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        auto* ui = game::UIController::UC.get();
        if (ui && ((ui->Level_Complete && ui->Level_Complete->active_in_hierarchy()) ||
                   (ui->Level_Fail && ui->Level_Fail->active_in_hierarchy()))) {
            run.finished = true;
            break;
        }
    }
    return run;
}

void WholeLevel(benchmark::State& state) {
    const auto data_dir = std::filesystem::temp_directory_path() / "dragrace-level-bench";
    LevelRun last;
    for (auto _ : state) last = run_level(data_dir, state.range(0) == 1);
    if (!last.finished) {
        state.SkipWithError("the level did not reach its end panel");
        return;
    }
    const double game_seconds = last.frames * double(frame_step);
    state.counters["game_seconds"] = game_seconds;
    std::vector<double> costs = last.frame_us;
    std::sort(costs.begin(), costs.end());
    state.counters["frame_median_us"] = costs[costs.size() / 2];
    state.counters["frame_p99_us"] = costs[std::min(costs.size() - 1, costs.size() * 99 / 100)];
    // Real time over CPU time of the whole run: how much faster than real time it plays.
    state.counters["times_real_time"] =
        benchmark::Counter(game_seconds, benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(data_dir);
}

BENCHMARK(WholeLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ArgName("from_menu")->Arg(0)->Arg(1);

}  // namespace
