#pragma once
// Runtime: one running game — world, classes, saved progress, content and scenes — wired
// the same way for a window and for a headless run.

#include "app/deployment_settings.h"
#include "engine/assets/asset_bundles.h"
#include "engine/content/content_mounts.h"
#include "engine/animation/clip_library.h"
#include "engine/audio/audio_device.h"
#include "engine/core/external_pages.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_input.h"
#include "sdk/ads/house_ad_network.h"
#include "sdk/analytics/analytics.h"
#include "sdk/toast/screen_toast.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/sprites/sprite_library.h"
#include "engine/ui/sprite_sizes.h"
#include "game/deployment.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace app {

class WindowShell;

struct RuntimeOptions {
    std::filesystem::path content_dir;  // the content folder the build installs
    // A bundle file mounted in front of the content folder (--bundle): the level scenes
    // without a server. Empty: none.
    std::filesystem::path bundle;
    std::filesystem::path data_dir;     // saved progress and logs
    std::filesystem::path cache_dir;    // the bundle cache; empty: data_dir/bundles
    bool offline = false;               // network reachability forced off
    std::optional<std::uint64_t> seed;
    bool headless = true;
    PageOverrides pages;  // replace the settings file's page addresses
    // A window run's sound output and browser (app/window_shell.h); a run that is not
    // headless needs one.
    const WindowShell* shell = nullptr;
};

class RecordedPages;

class Runtime {
public:
    // Reads the deployment settings, opens the log, the preference store and the scene list.
    // Null, with the reason, when the content cannot be read.
    static std::unique_ptr<Runtime> start(const RuntimeOptions& options, std::string& error);
    ~Runtime();

    // Loads NAME, or the first scene of the list when empty.
    bool load_first_scene(const std::string& name, std::string& error);
    // The sprite definitions of every mount (read on first use, and again after a mount or
    // unmount; a window paints them). Null, with the reason naming the file, when they cannot
    // be read.
    const engine::SpriteLibrary* sprite_library(std::string& error);
    // The generation of `content` that sprite_library() was read from.
    std::uint64_t sprites_generation() const { return sprites_generation_; }

    engine::World world;
    // Systems and services joined to `world`; declared after it, so they go before it.
    std::unique_ptr<engine::PhysicsSystem> physics;
    std::unique_ptr<engine::UiInput> ui;  // pointer routing; must join before any renderer
    engine::ClassRegistry registry;
    // What content is read from: an accepted bundle in front, the shipped folder behind it.
    // A world service. Mounting or unmounting reads the sound tables again; sprites follow
    // on their next use.
    engine::ContentMounts content;
    // Downloads, the bundle cache and mounting an accepted bundle: a world service and system.
    std::unique_ptr<engine::AssetBundles> assets;
    std::unique_ptr<engine::PrefStore> prefs;
    std::unique_ptr<engine::SceneLoader> loader;
    std::unique_ptr<engine::ClipLibrary> clips;
    std::unique_ptr<engine::AudioDevice> audio;  // heard in a window, silent headless
    std::unique_ptr<sdk::Analytics> analytics;
    std::unique_ptr<sdk::HouseAdNetwork> ads;  // a world service: the desktop ad network
    std::unique_ptr<sdk::ScreenToast> toast;   // a world service: the on-screen notice
    std::unique_ptr<engine::SceneManager> scenes;
    game::Deployment deployment;                   // a world service
    std::unique_ptr<engine::ExternalPages> pages;  // a world service: the browser, or recorded headless
    RecordedPages* recorded_pages = nullptr;       // `pages` of a headless run
    engine::SpriteSizes sprite_sizes;
    RuntimeOptions options;
    // Window mode only (unset headless): one frame on real time (events, step, drawing,
    // showing it), and saving the frame as a script's `screenshot FILE` asks.
    std::function<void()> frame;
    std::function<bool(const std::filesystem::path& file, std::string& error)> screenshot;
    // The automation's "first live component of a class", kept while it stays active: an
    // `until` asks every frame.
    std::unordered_map<const engine::ClassInfo*, engine::Ref<engine::Component>> live_components;

private:
    Runtime() = default;
    bool read_deployment(std::string& error);
    bool read_sound_tables(std::string& error);
    void fill_sprite_sizes_on_first_use();
    std::optional<engine::SpriteLibrary> sprites_;
    std::uint64_t sprites_generation_ = 0;
};

// Every class that scene files, bindings and scripts may name: engine, sdk, vehicle and game.
void add_all_classes(engine::ClassRegistry& registry);
// The same, built once for the process (tests and benchmarks that load the game's content).
const engine::ClassRegistry& all_classes();

// When the process started (the program's static initialisation), for start-up timings.
std::chrono::steady_clock::time_point process_start();

// Where saved progress goes without --data-dir: $XDG_DATA_HOME/dragrace or ~/.local/share/dragrace.
std::filesystem::path default_data_dir();
// Where the bundle cache goes without --data-dir: $XDG_CACHE_HOME/dragrace/bundles or
// ~/.cache/dragrace/bundles.
std::filesystem::path default_cache_dir();
// The content folder installed beside the executable.
std::filesystem::path default_content_dir();

}  // namespace app
