// The headless game as a whole process, the way scripts and CI run it: the fixed start-up of a
// one-frame run, the bare start and exit (--version), and level 1 from the start to its end panel
// driven by the perfect bot (how much faster than real time it plays). Wall time per process,
// medians of 5.
//
// DRAGRACE_EXE names another build's executable to measure (bench/compare_headless runs an
// older build and this one in turn on the same machine).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string executable() {
    const char* chosen = std::getenv("DRAGRACE_EXE");
    return chosen && *chosen ? chosen : DRAGRACE_EXE;
}

fs::path work_dir() { return fs::temp_directory_path() / "dragrace-headless-bench"; }

fs::path write_script(const std::string& name, const std::string& text) {
    fs::create_directories(work_dir());
    const fs::path file = work_dir() / name;
    std::ofstream(file) << text;
    return file;
}

struct Run {
    int status = -1;
    double wall_seconds = 0;
    double cpu_seconds = 0;  // user and system of the child
};

// Runs the executable with `args` after its name, its output into `output`.
Run run_process(std::vector<std::string> args, const fs::path& output) {
    const std::string exe = executable();
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), environ) == 0) {
        rusage usage{};
        wait4(pid, &run.status, 0, &usage);
        run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    posix_spawn_file_actions_destroy(&files);
    return run;
}

// Runs the game on `script` with its data in `data`, its output into `output`.
Run run_game(const fs::path& script, const fs::path& data, const fs::path& output) {
    return run_process({"--headless", "--script", script.string(), "--data-dir", data.string(), "--seed", "1",
                        "--bundle", DRAGRACE_GAMEPLAY_BUNDLE},
                       output);
}

bool succeeded(const Run& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

std::string read_text(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// One frame of the first scene on a data folder that exists (the second run onwards): what
// every headless run pays before its script does anything.
void StartupOneFrame(benchmark::State& state) {
    const fs::path script = write_script("one_frame.script", "frames 1\n");
    const fs::path data = work_dir() / "data-startup";
    fs::remove_all(data);
    if (!succeeded(run_game(script, data, work_dir() / "startup.out"))) {
        state.SkipWithError(("the one-frame run failed: " + read_text(work_dir() / "startup.out")).c_str());
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const Run run = run_game(script, data, work_dir() / "startup.out");
        state.SetIterationTime(run.wall_seconds);
        cpu += run.cpu_seconds;
    }
    state.counters["cpu_ms"] = 1e3 * cpu / double(state.iterations());
}

// The executable's start and exit alone (its libraries loaded, the options read): the floor under
// the one-frame run.
void VersionProcess(benchmark::State& state) {
    const fs::path output = work_dir() / "version.out";
    fs::create_directories(work_dir());
    if (!succeeded(run_process({"--version"}, output))) {
        state.SkipWithError(("--version failed: " + read_text(output)).c_str());
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const Run run = run_process({"--version"}, output);
        state.SetIterationTime(run.wall_seconds);
        cpu += run.cpu_seconds;
    }
    state.counters["cpu_ms"] = 1e3 * cpu / double(state.iterations());
}

constexpr const char* level_script =
    "set GameManager.Car_Index 0\n"
    "set GameManager.Enemy_Index 1\n"
    "load 1\n"
    "bot perfect\n"
    "until active Canvas/LevelComplete timeout 60\n";

// Level 1 from a fresh data folder to its end panel. Its game time is read once from the run
// itself (a closing check that fails and names it). Argument 0 keeps the data folder in the
// temporary folder, 1 in memory (/dev/shm): the saved progress is written with a sync to the
// disk at each change, which on a slow disk is much of the wall time.
void WholeLevelProcess(benchmark::State& state) {
    const fs::path probe = write_script("level_time.script", std::string(level_script) + "expect time.game < 0\n");
    const fs::path script = write_script("level.script", level_script);
    const bool in_memory = state.range(0) == 1;
    if (in_memory && !fs::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm here");
        return;
    }
    const fs::path data = in_memory ? fs::path("/dev/shm") / "dragrace-headless-bench-level" : work_dir() / "data-level";
    fs::remove_all(data);
    run_game(probe, data, work_dir() / "level.out");
    const std::string said = read_text(work_dir() / "level.out");
    const auto at = said.find("time.game is ");
    if (at == std::string::npos) {
        state.SkipWithError(("the level did not reach its end panel: " + said).c_str());
        return;
    }
    const double game_seconds = std::strtod(said.c_str() + at + 13, nullptr);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        const Run run = run_game(script, data, work_dir() / "level.out");
        if (!succeeded(run)) {
            state.SkipWithError(("the level run failed: " + read_text(work_dir() / "level.out")).c_str());
            return;
        }
        state.SetIterationTime(run.wall_seconds);
        cpu += run.cpu_seconds;
    }
    fs::remove_all(data);
    state.counters["game_seconds"] = game_seconds;
    state.counters["cpu_ms"] = 1e3 * cpu / double(state.iterations());
    // Game time over the wall time of the whole process.
    state.counters["times_real_time"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(StartupOneFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(VersionProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(WholeLevelProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true)->ArgName("data_in_memory")->Arg(0)->Arg(1);

}  // namespace
