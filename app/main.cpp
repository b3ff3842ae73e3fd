// dragrace: the game in a window on real time, or with --headless on a simulated clock,
// driven by a script.

#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "app/window_module.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

// What the command line fills in; a default stands when its option is not given. An empty string
// means not given: run() then takes the default folders, or plays without a script.
struct Options {
    bool headless = false;
    bool windowed = false;
    std::string script;
    std::string data_dir;
    // Optional, so that a seed of 0 differs from no seed at all.
    std::optional<std::uint64_t> seed;
    int fps = 60;
    std::string scene;
    std::string bundle;
    app::PageOverrides pages;
    bool offline = false;
};

constexpr const char* no_display_hint = "; to run without a display use --headless --script FILE\n";

// Runs one game from start to end and gives the process's exit status: 1 when the script does not
// parse, 2 when the script cannot be read or the window module, runtime, window or first scene
// fails, otherwise the runner's status, or 0 after play.
int run(const Options& options) {
    app::RuntimeOptions ro;
    ro.content_dir = app::default_content_dir();
    ro.data_dir = options.data_dir.empty() ? app::default_data_dir() : std::filesystem::path(options.data_dir);
    // With --data-dir /tmp/a the bundles are cached in /tmp/a/bundles, so one option moves both;
    // without it the data and the cache each have their own default folder.
    ro.cache_dir = options.data_dir.empty() ? app::default_cache_dir() : ro.data_dir / "bundles";
    ro.offline = options.offline;
    ro.seed = options.seed;
    ro.headless = options.headless;
    ro.pages = options.pages;
    ro.bundle = options.bundle;

    // The whole script is checked before the game starts.
    std::optional<app::Script> script;
    // With no script named, `script` stays empty, and that is what chooses between play and the
    // runner further down.
    if (!options.script.empty()) {
        std::string text, error;
        if (!app::read_script_text(options.script, text, error)) {
            std::cerr << "dragrace: " << error << "\n";
            return 2;
        }
        script = app::parse_script(text, options.script, error);
        if (!script) {
            std::cerr << error << "\n";
            return 1;
        }
    }

    std::string error;
    // Its destructor runs at each return below. Being declared before the runtime and the window,
    // it is destroyed after them, so settle() comes once both are gone. The shell is borrowed, and
    // stays null in a headless run, where nothing is settled.
    struct Settle {
        const app::WindowShell* shell = nullptr;
        ~Settle() {
            if (shell) shell->settle();
        }
    } settle;
    // The window, GL and sound libraries load only here, for a window: none in a headless run.
    if (!options.headless) {
        ro.shell = app::load_window_module(error);
        if (!ro.shell) {
            std::cerr << "dragrace: " << error << "\n";
            return 2;
        }
        // Whatever way this ends, after what the display check began in the background.
        settle.shell = ro.shell;
        // Before the sound and the saved progress open, so that no sound library speaks first.
        if (!ro.shell->display_available(error)) {
            std::cerr << "dragrace: cannot open the game window: " << error << no_display_hint;
            return 2;
        }
    }
    auto runtime = app::Runtime::start(ro, error);
    if (!runtime) {
        std::cerr << "dragrace: " << error << "\n";
        return 2;
    }
    // Declared after the runtime it is opened on, so it is destroyed first; keep that order. It
    // stays null in a headless run.
    std::unique_ptr<app::GameWindow> window;
    if (!options.headless) {
        window = ro.shell->open_window(*runtime, options.windowed, error);
        if (!window) {
            std::cerr << "dragrace: cannot open the game window: " << error << no_display_hint;
            return 2;
        }
    }
    // Empty: the first scene of the list, the bootstrap.
    if (!runtime->load_first_scene(options.scene, error)) {
        std::cerr << "dragrace: " << error << "\n";
        return 2;
    }
    int status = 0;
    // Without a script there is a window here, because main() refuses --headless unless --script
    // is given; a change to that rule would make this a null dereference.
    if (!script) {
        window->play();
    } else {
        // The runner is given the runtime and not the window, so the same call serves a windowed
        // script and a headless one.
        app::Runner runner(*runtime, options.fps, std::cout);
        status = runner.run(*script);
    }
    // Asked only after the run, since the window can report a failure later than its opening. It
    // outranks the script's result: a status of 0 still ends as 2.
    if (window && !window->failure().empty()) {
        std::cerr << "dragrace: cannot open the game window: " << window->failure() << no_display_hint;
        return 2;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"dragrace: a drag-racing game"};
    cli.footer(
        "With no options the game opens full screen in the start screen, which fetches the levels from the asset\n"
        "server (or takes the cached copy) and opens the menu: Play, choose a car in the showroom (coins buy\n"
        "the locked ones), choose a rival, race; a win opens the next rival and a car. --windowed for a window.\n"
        "Keys: Up, W or Space accelerate; Right, D or Left Shift shift up, Left or A down; Return skips the\n"
        "countdown; P pauses and resumes the race; Escape asks whether to quit the game; K saves a screenshot\n"
        "(Screenshot<N>.png in the data folder). A game controller: A or the right trigger accelerates, the right\n"
        "shoulder or X shifts up, the left shoulder down, Start pauses and resumes. Mouse or touch press the\n"
        "on-screen buttons.");
    cli.set_version_flag("--version", "dragrace " DRAGRACE_VERSION);
    Options options;
    // The option is kept because two rules below refer to it: --windowed excludes it, and it needs
    // --script.
    auto* headless = cli.add_flag("--headless", options.headless, "run with no window on a simulated clock");
    cli.add_option("--script", options.script, "automation script to run")->check(CLI::ExistingFile);
    cli.add_option("--data-dir", options.data_dir, "folder for saved progress, logs and the bundle cache");
    cli.add_option("--seed", options.seed, "seed for every random draw");
    cli.add_option("--fps", options.fps, "frames per second that a script's frame counts assume (simulated headless)")
        ->check(CLI::Range(1, 1000));
    cli.add_option("--scene", options.scene, "scene to start in (default: the first of the scene list, the start screen)");
    cli.add_option("--bundle", options.bundle,
                   "a gameplay bundle file mounted in front of the shipped content, so that the level scenes open "
                   "without a server (the build writes build/<preset>/server/gameplay)");
    // The page options and --server-url fill optionals, so one left out stays empty and the
    // settings file's value is kept.
    cli.add_option("--rate-url", options.pages.rate, "the store page of this game (default: from settings.json)");
    cli.add_option("--developer-url", options.pages.developer,
                   "the store page of the developer's games (default: from settings.json)");
    cli.add_option("--privacy-url", options.pages.privacy, "the privacy policy (default: from settings.json)");
    cli.add_option("--server-url", options.pages.server_url,
                   "the asset server's base address, http(s) or file (default: from settings.json)");
    cli.add_flag("--offline", options.offline, "play offline: report no network, use the cached levels");
    cli.add_flag("--windowed", options.windowed, "play in a window instead of full screen")->excludes(headless);
    // get_option() throws for a name not yet added, so this has to come after --script is defined.
    headless->needs(cli.get_option("--script"));
    // The macro returns from main() itself for --help, --version or a refused argument, so run()
    // sees only options that passed the checks above.
    CLI11_PARSE(cli, argc, argv);
    return run(options);
}
