// The menu scene: how long it takes to load (headless, scene build and first frame), and the
// frame cost of the showroom and the rival carousel in a real window at 1024 x 576 (frame
// figures as bench::Frames reports them, the process's peak memory, and the time from the
// game's start (a fresh runtime: the process and MenuLoad may have run before) to the first
// frame shown, with the menu as the first scene).
//
// The windowed cases need a display or Xvfb with Mesa's software renderer:
//   xvfb-run -a -s "-screen 0 1280x720x24" env SDL_VIDEO_X11_FORCE_EGL=1
//     MESA_GLES_VERSION_OVERRIDE=3.0 build/default/bench/app/bench_menu   (one line)

#include "app/runtime.h"
#include "app/window_loop.h"
#include "bench/app/bench_game.h"
#include "game/frontend/car_selection.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/slider_menu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using bench::clock_type;
using bench::Frames;
using bench::ms;
using bench::start_game;

// Loading "Menu" again and again in one process, as a return from a race does.
void MenuLoad(benchmark::State& state) {
    const auto data_dir = std::filesystem::temp_directory_path() / "dragrace-menu-load-bench";
    std::string error;
    auto rt = start_game(data_dir, true, error);
    if (!rt) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        if (!rt->scenes->load_now("Menu", error)) return state.SkipWithError(error.c_str());
        rt->world.step(1.0f / 60);  // creation, activation and the first ticks
    }
    std::filesystem::remove_all(data_dir);
}
BENCHMARK(MenuLoad)->Unit(benchmark::kMillisecond);

// `count` frames of the window, calling `each(i)` before frame i.
template <class F>
Frames run_frames(app::WindowLoop& window, int count, F&& each) {
    Frames frames;
    const double cpu = bench::process_cpu_ms();
    for (int i = 0; i < count; ++i) {
        each(i);
        window.frame();
        const auto& f = window.last_frame();
        frames.add(ms(f.step + f.draw + f.present), f.draw_calls);
    }
    frames.cpu_ms = bench::process_cpu_ms() - cpu;
    return frames;
}

// The showroom (opened straight, as after a race's next-level button) while the player steps
// through the cars, then the rival carousel while it steps through the rivals.
void WindowedMenu(benchmark::State& state) {
    const auto data_dir = std::filesystem::temp_directory_path() / "dragrace-menu-window-bench";
    for (auto _ : state) {
        std::string error;
        const auto starting = clock_type::now();
        auto rt = start_game(data_dir, false, error);
        if (!rt) return state.SkipWithError(error.c_str());
        rt->world.screen().width = 1024;
        rt->world.screen().height = 576;
        auto window = app::WindowLoop::open(*rt, true, error);
        if (!window) return state.SkipWithError(error.c_str());
        game::MainMenuController::DirectLS = true;
        if (!rt->load_first_scene("Menu", error)) return state.SkipWithError(error.c_str());
        window->frame();
        state.counters["first_frame_from_game_start_ms"] = ms(clock_type::now() - starting);
        // The peak up to the first frame (the UI atlas painted and uploaded), and after it.
        const double memory_start_mb = bench::peak_memory_mb();
        const bool split_peaks = bench::restart_peak_memory();
        run_frames(*window, 30, [](int) {});  // shaders and first uploads

        auto* showroom = rt->world.find_first<game::Car_Selection>();
        if (!showroom) return state.SkipWithError("the menu has no showroom");
        const Frames cars = run_frames(*window, 600, [&](int i) {
            if (i % 60 == 0) (i / 60) % 4 < 2 ? showroom->Next_Car() : showroom->Previous_Car();
        });

        auto* menu = game::MainMenuController::MMC.get();
        if (!menu) return state.SkipWithError("the menu has no controller");
        menu->CarSelectPanel_To_TrackSelection();
        const auto moving = clock_type::now();
        while (!(menu->RivalSelection && menu->RivalSelection->active_in_hierarchy()) &&
               clock_type::now() - moving < std::chrono::seconds(30))
            window->frame();
        auto* carousel = rt->world.find_first<game::SliderMenu>();
        if (!carousel) return state.SkipWithError("the rival screen has no carousel");
        const Frames rivals = run_frames(*window, 600, [&](int i) {
            if (i % 60 == 0) (i / 60) % 4 < 2 ? carousel->NextButton() : carousel->PreviousButton();
        });

        cars.report(state, "showroom");
        rivals.report(state, "carousel");
        state.counters["peak_memory_mb"] = std::max(memory_start_mb, bench::peak_memory_mb());
        if (split_peaks) {
            state.counters["peak_memory_to_first_frame_mb"] = memory_start_mb;
            state.counters["peak_memory_after_first_frame_mb"] = bench::peak_memory_mb();
        }
    }
    std::filesystem::remove_all(data_dir);
}
BENCHMARK(WindowedMenu)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
