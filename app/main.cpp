// dragrace: the game. With --headless it runs on a simulated clock, driven by a script.

#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct Options {
    bool headless = false;
    std::string script;
    std::string data_dir;
    std::optional<std::uint64_t> seed;
    int fps = 60;
    std::string scene;
};

bool read_text(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

int run(const Options& options) {
    app::RuntimeOptions ro;
    ro.content_dir = app::default_content_dir();
    ro.data_dir = options.data_dir.empty() ? app::default_data_dir() : std::filesystem::path(options.data_dir);
    ro.seed = options.seed;
    ro.headless = true;

    std::string script_file = options.script;
    if (!options.headless) {
        // Until the window exists, a window run plays the demo scenario headless.
        if (script_file.empty()) script_file = (ro.content_dir / "demo.script").string();
        std::cerr << "dragrace: the game window is not available yet; running " << script_file << " headless\n";
    }

    // The whole script is checked before the game starts.
    std::string text;
    if (!read_text(script_file, text)) {
        std::cerr << "dragrace: cannot read the script " << script_file << "\n";
        return 2;
    }
    std::string error;
    auto script = app::parse_script(text, script_file, error);
    if (!script) {
        std::cerr << error << "\n";
        return 1;
    }

    auto runtime = app::Runtime::start(ro, error);
    if (!runtime) {
        std::cerr << "dragrace: " << error << "\n";
        return 2;
    }
    if (!runtime->load_first_scene(options.scene, error)) {
        std::cerr << "dragrace: " << error << "\n";
        return 2;
    }
    app::Runner runner(*runtime, options.fps, std::cout);
    return runner.run(*script);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"dragrace: a drag-racing game"};
    cli.set_version_flag("--version", "dragrace " DRAGRACE_VERSION);
    Options options;
    auto* headless = cli.add_flag("--headless", options.headless, "run with no window on a simulated clock");
    cli.add_option("--script", options.script, "automation script to run")->check(CLI::ExistingFile);
    cli.add_option("--data-dir", options.data_dir, "folder for saved progress and logs");
    cli.add_option("--seed", options.seed, "seed for every random draw");
    cli.add_option("--fps", options.fps, "simulated frames per second in headless mode")->check(CLI::Range(1, 1000));
    cli.add_option("--scene", options.scene, "scene to start in (default: the first of the scene list)");
    headless->needs(cli.get_option("--script"));
    CLI11_PARSE(cli, argc, argv);
    return run(options);
}
