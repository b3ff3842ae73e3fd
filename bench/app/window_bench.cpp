// Level 1 in a real window on real time, driven by the perfect bot, from the start of the
// process to the level-complete panel: frame cost (step, drawing and showing, without the
// pacing sleep) as bench::Frames reports it (race_...), its parts, the time from the start
// of this process to its first shown frame with no UI atlas cache (first_frame_cold_in_process_ms:
// the data folder is new, so the atlas is painted), peak memory (and split: up to the first
// shown frame, where the UI atlas is painted and uploaded, and racing), and the process's CPU
// time a frame (all threads; steadier than wall time on a shared machine).
// WindowedLevel races as a player does; WindowedLevelScreenshots presses K twice during the
// race (the 4x screenshot, drawn a piece a frame and encoded on a worker). Its frames should
// stay on time, so it reports the longest frame besides the first, with the frame of each
// press, the longest frame and the frames over 16.7 ms in the 2 s after each press, how long
// after the second press its picture was drawn, the longest of the frames that made a
// screenshot's target, and the peak memory before the screenshots. Both report the longest of
// the frames of the launch (the half second from the cars' release, where the post effects
// and the particle layer are first drawn).
// FirstFrame starts the game itself (dragrace --windowed in level 1, each a new process, as a
// player starts it) and reads the first frame's time from its log: first_frame_cold_ms on a
// new data folder (no UI atlas cache: painted, then cached), then first_frame_warm_ms, the
// median of the starts after it that find that cache (the usual start of someone who has
// played before), with its min and max; first_start_peak_memory_mb is the cold start's peak
// memory (painting the atlas while the window opens: a player's first start).
// DRAGRACE_BENCH_FRAMES=FILE writes each race frame's parts to FILE, to see where slow ones fall
// (mark: K a press, T a screenshot's target made, L the frame of the release).
//
// Run it where a person would see the game, or under Xvfb with Mesa's software renderer:
//   xvfb-run -a -s "-screen 0 1280x720x24" env SDL_VIDEO_X11_FORCE_EGL=1
//     MESA_GLES_VERSION_OVERRIDE=3.0 build/default/bench/app/bench_window   (one line)

#include "app/automation/bot.h"
#include "app/runtime.h"
#include "app/window_loop.h"
#include "bench/app/bench_game.h"
#include "game/race/game_manager.h"
#include "game/race_ui/ui_controller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::clock_type;
using bench::ms;
using bench::percentile;

void race_level(benchmark::State& state, bool screenshots) {
    const auto data_dir = std::filesystem::temp_directory_path() / "dragrace-window-bench";
    // The process's start and its first peak are only this run's when it is the first to run; a
    // later run's peak also holds what the ones before it left resident.
    static bool first_run = true;
    const bool first_in_process = std::exchange(first_run, false);
    if (!first_in_process) bench::restart_peak_memory();
    for (auto _ : state) {
        std::string error;
        auto rt = bench::start_game(data_dir, false, error);
        if (!rt) return state.SkipWithError(error.c_str());
        rt->world.screen().width = 1024;
        rt->world.screen().height = 576;
        auto window = app::WindowLoop::open(*rt, true, error);
        if (!window) return state.SkipWithError(error.c_str());
        game::GameManager::Car_Index = 0;
        game::GameManager::Enemy_Index = 1;
        if (!rt->load_first_scene("1", error)) return state.SkipWithError(error.c_str());
        app::Bot bot;
        bot.set_policy(*rt, app::Bot::Policy::Perfect);

        bench::Frames race;
        std::vector<double> step_ms, draw_ms, present_ms, shot_ms;
        std::vector<std::size_t> target_frames;  // frames that made a screenshot's target
        std::size_t release_frame = 0;
        std::vector<int> triangles;
        double memory_before_screenshots_mb = 0, cpu_per_frame_before_screenshots_ms = 0;
        double first_frame_ms = 0, memory_start_mb = 0, memory_racing_mb = 0;  // first frame: of this process, with no atlas cache
        bool split_peaks = false;
        bool finished = false;
        const auto racing = clock_type::now();
        const double cpu_at_start = bench::process_cpu_ms();
        // Two screenshots while racing, 1 s apart, once the cars have been released.
        std::vector<clock_type::time_point> presses, frame_started;
        std::vector<double> press_frame_ms;
        std::vector<std::size_t> press_frame;  // index of the frame of each press
        double drawn_after_press_ms = 0;       // longest from a press until its picture is drawn
        bool released = false;
        clock_type::time_point release;
        while (!finished && clock_type::now() - racing < std::chrono::seconds(90)) {
            bot.before_frame(*rt);
            if (!released && game::GameManager::Update_Meter) {
                released = true;
                release = clock_type::now();
                release_frame = race.frame_ms.size();
            }
            const bool press = screenshots && released && presses.size() < 2 &&
                               clock_type::now() - release > std::chrono::milliseconds(500 + 1000 * presses.size());
            if (press) {
                if (presses.empty()) {
                    memory_racing_mb = bench::peak_memory_mb();
                    memory_before_screenshots_mb = std::max(memory_start_mb, memory_racing_mb);
                    // Of the frames so far: the screenshots' encoding would count too.
                    cpu_per_frame_before_screenshots_ms =
                        (bench::process_cpu_ms() - cpu_at_start) / double(std::max<std::size_t>(1, race.frame_ms.size()));
                }
                rt->world.input().keys_down.push_back("K");
                presses.push_back(clock_type::now());
            }
            frame_started.push_back(clock_type::now());
            window->frame();
            if (!presses.empty() && window->screenshots_drawing() == 0 && drawn_after_press_ms == 0 &&
                presses.size() == 2)
                drawn_after_press_ms = ms(clock_type::now() - presses.back());
            const auto& f = window->last_frame();
            if (first_frame_ms == 0) {
                first_frame_ms = ms(clock_type::now() - app::process_start());
                memory_start_mb = bench::peak_memory_mb();
                split_peaks = bench::restart_peak_memory();
            }
            race.add(ms(f.step + f.draw + f.present), f.draw_calls);
            step_ms.push_back(ms(f.step));
            draw_ms.push_back(ms(f.draw));
            present_ms.push_back(ms(f.present));
            shot_ms.push_back(ms(f.screenshots));
            if (f.screenshot_target) target_frames.push_back(race.frame_ms.size() - 1);
            if (press) {
                press_frame_ms.push_back(race.frame_ms.back());
                press_frame.push_back(race.frame_ms.size() - 1);
            }
            triangles.push_back(f.triangles);
            auto* ui = game::UIController::UC.get();
            finished = ui && ui->Level_Complete && ui->Level_Complete->active_in_hierarchy();
        }
        const double seconds = ms(clock_type::now() - racing) / 1000;
        if (!finished) return state.SkipWithError("the level did not reach its end panel in 90 s");
        if (screenshots && presses.size() < 2) return state.SkipWithError("the race ended before both screenshots");
        const auto writing = clock_type::now();
        if (!window->finish_screenshots().empty()) return state.SkipWithError("a screenshot was not written");
        const double left_to_write_ms = ms(clock_type::now() - writing);

        const std::vector<double>& frame_ms = race.frame_ms;
        if (const char* path = std::getenv("DRAGRACE_BENCH_FRAMES")) {
            std::ofstream out(path);
            out << "frame step_ms draw_ms present_ms draw_calls screenshot_ms mark\n";
            for (std::size_t i = 0; i < frame_ms.size(); ++i) {
                const bool pressed = std::find(press_frame.begin(), press_frame.end(), i) != press_frame.end();
                const bool target = std::find(target_frames.begin(), target_frames.end(), i) != target_frames.end();
                out << i << ' ' << step_ms[i] << ' ' << draw_ms[i] << ' ' << present_ms[i] << ' ' << race.draw_calls[i]
                    << ' ' << shot_ms[i] << ' ' << (pressed ? "K" : target ? "T" : i == release_frame ? "L" : "-") << '\n';
            }
        }
        race.report(state, "race");
        state.counters["frames"] = double(frame_ms.size());
        state.counters["frame_max_after_first_ms"] = *std::max_element(frame_ms.begin() + 1, frame_ms.end());
        state.counters["over_50ms_after_first"] =
            double(std::count_if(frame_ms.begin() + 1, frame_ms.end(), [](double f) { return f > 50; }));
        const std::size_t launch_end = std::min(frame_ms.size(), release_frame + 30);
        if (released && release_frame < launch_end)
            state.counters["launch_frame_max_ms"] =
                *std::max_element(frame_ms.begin() + std::ptrdiff_t(release_frame), frame_ms.begin() + std::ptrdiff_t(launch_end));
        if (screenshots) {
            state.counters["screenshot_frame_max_ms"] = std::max(press_frame_ms[0], press_frame_ms[1]);
            state.counters["screenshot_left_to_write_ms"] = left_to_write_ms;
            double target_max = 0;
            for (std::size_t i : target_frames) target_max = std::max(target_max, frame_ms[i]);
            state.counters["screenshot_target_frames"] = double(target_frames.size());
            state.counters["screenshot_target_frame_max_ms"] = target_max;
            // The frames of the 2 s after each press, where a large picture is drawn a piece a
            // frame, and the frames outside them.
            double after_press_max = 0, after_press_over = 0, elsewhere_over = 0;
            for (std::size_t i = 0; i < frame_ms.size(); ++i) {
                bool after_press = false;
                for (const auto& p : presses)
                    if (frame_started[i] >= p - std::chrono::milliseconds(1) && frame_started[i] < p + std::chrono::seconds(2)) {
                        after_press_max = std::max(after_press_max, frame_ms[i]);
                        after_press_over += frame_ms[i] > 1000.0 / 60 ? 1 : 0;
                        after_press = true;
                        break;
                    }
                if (!after_press) elsewhere_over += frame_ms[i] > 1000.0 / 60 ? 1 : 0;
            }
            state.counters["after_press_2s_frame_max_ms"] = after_press_max;
            state.counters["after_press_2s_over_16_7ms"] = after_press_over;
            state.counters["elsewhere_over_16_7ms"] = elsewhere_over;
            state.counters["second_screenshot_drawn_after_press_ms"] = drawn_after_press_ms;
            state.counters["peak_memory_before_screenshots_mb"] = memory_before_screenshots_mb;
            state.counters["race_cpu_per_frame_before_screenshots_ms"] = cpu_per_frame_before_screenshots_ms;
        } else {
            state.counters["race_cpu_per_frame_ms"] = (bench::process_cpu_ms() - cpu_at_start) / double(frame_ms.size());
        }
        state.counters["step_median_ms"] = percentile(step_ms, 50);
        state.counters["draw_median_ms"] = percentile(draw_ms, 50);
        state.counters["present_median_ms"] = percentile(present_ms, 50);
        state.counters["fps_shown"] = double(frame_ms.size()) / seconds;
        state.counters["triangles_median"] = percentile(triangles, 50);
        if (first_in_process) state.counters["first_frame_cold_in_process_ms"] = first_frame_ms;
        if (split_peaks) {
            if (first_in_process) state.counters["peak_memory_to_first_frame_mb"] = memory_start_mb;
            // Racing: before the screenshots, where there are any.
            state.counters["peak_memory_racing_mb"] = screenshots ? memory_racing_mb : bench::peak_memory_mb();
        }
        state.counters["peak_memory_mb"] = std::max(memory_start_mb, bench::peak_memory_mb());
    }
    std::filesystem::remove_all(data_dir);
}

void WindowedLevel(benchmark::State& state) { race_level(state, false); }
void WindowedLevelScreenshots(benchmark::State& state) { race_level(state, true); }

BENCHMARK(WindowedLevel)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(WindowedLevelScreenshots)->Unit(benchmark::kSecond)->Iterations(1);

// One start of the game in a window in level 1 on `data_dir`, two frames: the first frame's
// time from the process start, as its log says it; nothing when it failed.
std::optional<double> start_once(const std::filesystem::path& data_dir, const std::filesystem::path& script) {
    const auto quoted = [](const std::string& s) { return "'" + s + "'"; };
    const std::string command = quoted(DRAGRACE_EXE) + " --windowed --scene 1 --bundle " +
                                quoted(DRAGRACE_GAMEPLAY_BUNDLE) + " --data-dir " + quoted(data_dir.string()) +
                                " --script " + quoted(script.string()) + " >/dev/null 2>&1";
    std::filesystem::remove(data_dir / "dragrace.log");
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream log(data_dir / "dragrace.log");
    const std::regex shown("first frame shown ([0-9]+) ms after the start");
    std::smatch m;
    for (std::string line; std::getline(log, line);)
        if (std::regex_search(line, m, shown)) return std::stod(m[1]);
    return std::nullopt;
}

void FirstFrame(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "dragrace-first-frame-bench";
    const auto data_dir = root / "data", script = root / "two_frames.script";
    constexpr int warm_starts = 5;
    for (auto _ : state) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::ofstream(script) << "frames 2\n";
        const auto cold = start_once(data_dir, script);
        if (!cold) return state.SkipWithError("the game did not show a frame (no display?)");
        // The largest child so far: the cold start, the first this process makes.
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        state.counters["first_start_peak_memory_mb"] = double(children.ru_maxrss) / 1024;  // kB
        std::vector<double> warm;
        for (int i = 0; i < warm_starts; ++i) {
            const auto t = start_once(data_dir, script);
            if (!t) return state.SkipWithError("a warm start did not show a frame");
            warm.push_back(*t);
        }
        state.counters["first_frame_cold_ms"] = *cold;
        state.counters["first_frame_warm_ms"] = percentile(warm, 50);
        state.counters["first_frame_warm_min_ms"] = percentile(warm, 0);
        state.counters["first_frame_warm_max_ms"] = percentile(warm, 100);
    }
    std::filesystem::remove_all(root);
}

BENCHMARK(FirstFrame)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
