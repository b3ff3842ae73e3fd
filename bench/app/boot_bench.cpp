// The bootstrap's figures, each as the median of several runs:
//   - building the gameplay bundle's server tree from the content (time, bundle size);
//   - verifying and mounting the cached bundle (hash check of the cached copy, open, mount);
//   - process start to the menu's first frame in a window, warm: each run is a new process
//     (this program started again with --child) on the data folder of the runs before it, so
//     the bundle and the UI atlas are both cached (an unmeasured first run fills them); it
//     reports when the bundle was accepted and when the menu's first frame was shown, counted
//     from its own start. The bootstrap waits 1 s between the two by design. The cold start
//     (no atlas cache) is bench_window's first_frame_cold_ms.
//
// Needs a display; with none it uses SDL's offscreen driver on Mesa's software renderer:
//   build/default/bench/app/bench_boot [runs]

#include "app/runtime.h"
#include "app/window_loop.h"
#include "bench/app/bench_game.h"
#include "engine/assets/asset_bundles.h"
#include "game/services/assets_loading_script.h"
#include "tools/bundle_builder/server_tree.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::clock_type;
using bench::ms;
using bench::percentile;

// The level scenes and the prefabs only they use, as the gameplay bundle carries them.
constexpr const char* bundle_list = R"({"gameplay": ["scenes/", "prefabs/", "clips/", "sprites/"]})";

int child(const fs::path& data, const fs::path& tree) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    app::RuntimeOptions options;
    options.content_dir = DRAGRACE_CONTENT_DIR;
    options.data_dir = data;
    options.headless = false;
    options.shell = &app::linked_window_shell();
    options.pages.server_url = "file://" + tree.string() + "/";
    std::string error;
    auto rt = app::Runtime::start(options, error);
    if (!rt) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    const double runtime_ready = ms(clock_type::now() - app::process_start());
    auto window = app::WindowLoop::open(*rt, true, error);
    const double window_open = ms(clock_type::now() - app::process_start());
    if (!window) return std::fprintf(stderr, "no window: %s\n", error.c_str()), 1;
    rt->prefs->set_int("IsFirsttime", 1);
    if (!rt->load_first_scene("", error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    double accepted = -1;
    const auto deadline = clock_type::now() + std::chrono::seconds(30);
    while (rt->scenes->active_name() != "Menu" && clock_type::now() < deadline) {
        window->frame();
        if (accepted < 0 && game::AssetsLoadingScript::assetBundle) accepted = ms(clock_type::now() - app::process_start());
    }
    window->frame();  // the menu's first frame, shown
    const double menu = ms(clock_type::now() - app::process_start());
    if (rt->scenes->active_name() != "Menu") return std::fprintf(stderr, "the menu never opened\n"), 1;
    std::printf("%.1f %.1f %.1f %.1f\n", accepted, menu, runtime_ready, window_open);
    return 0;
}

template <class F>
double median_ms(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = clock_type::now();
        f();
        times.push_back(ms(clock_type::now() - t0));
    }
    return percentile(times, 50);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") return child(argv[2], argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / "dragrace-boot-bench";
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "bundles.json") << bundle_list;

    tools::ServerTreeRequest request{DRAGRACE_GAMEPLAY_DIR, root / "bundles.json", root / "tree", "1"};
    std::string summary;
    const double build = median_ms(runs, [&] {
        auto built = tools::build_server_tree(request);
        if (!built.ok) std::fprintf(stderr, "%s\n", built.error.c_str()), std::exit(1);
        summary = built.summary.substr(0, built.summary.find('\n'));
    });
    const auto size = fs::file_size(root / "tree" / "gameplay");
    std::printf("bundle build: %.1f ms median of %d; gameplay %ju bytes (%s)\n", build, runs, std::uintmax_t(size),
                summary.c_str());

    // Verify (hash the cached copy again) and mount, as an offline or unchanged start does.
    {
        std::ifstream in(root / "tree" / "gameplay", std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto hash = engine::bundle::hash_bytes(bytes);
        engine::World world;
        engine::ContentMounts mounts;
        engine::AssetBundles bundles(world, mounts, {root / "cache", false, {}});
        engine::cache::BundleCache cache(root / "cache");
        if (!cache.store("gameplay", hash, bytes)) return 1;
        const double mount = median_ms(runs * 4, [&] {
            auto cached = bundles.cached("gameplay", hash);
            auto mounted = bundles.mount("gameplay", hash, std::move(*cached));
            bundles.unload(mounted.bundle);
        });
        std::printf("verify + mount of the cached bundle: %.2f ms median of %d\n", mount, runs * 4);
    }

    // A first run fills the cache; the measured ones start warm.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = self + " --child " + (root / "data").string() + " " + (root / "tree").string() + " 2>/dev/null";
    std::vector<double> accepted, menu, ready, opened;
    for (int i = 0; i <= runs; ++i) {
        FILE* pipe = popen(command.c_str(), "r");
        double a = 0, m = 0, r = 0, o = 0;
        const int read = std::fscanf(pipe, "%lf %lf %lf %lf", &a, &m, &r, &o);
        if (pclose(pipe) != 0 || read != 4) return std::fprintf(stderr, "a start failed\n"), 1;
        if (i == 0) continue;
        accepted.push_back(a);
        menu.push_back(m);
        ready.push_back(r);
        opened.push_back(o);
    }
    std::printf("warm start in a window, from process start: bundle accepted %.0f ms, menu's first frame %.0f ms "
                "(median of %d; min %.0f, max %.0f); without the bootstrap's fixed 1 s pause %.0f ms\n",
                percentile(accepted, 50), percentile(menu, 50), runs, percentile(menu, 0), percentile(menu, 100),
                percentile(menu, 50) - 1000);
    std::printf("  of which: runtime started %.0f ms, window open (sprites painted) %.0f ms\n", percentile(ready, 50),
                percentile(opened, 50));
    fs::remove_all(root);
    return 0;
}
