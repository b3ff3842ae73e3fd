#pragma once
// Runtime: one running game — world, classes, saved progress, content and scenes — wired
// the same way for a window and for a headless run.

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace app {

struct RuntimeOptions {
    std::filesystem::path content_dir;  // the content folder the build installs
    std::filesystem::path data_dir;     // saved progress and logs
    std::optional<std::uint64_t> seed;
    bool headless = true;
};

class Runtime {
public:
    // Opens the log, the preference store and the scene list. Null, with the reason, when
    // the content cannot be read.
    static std::unique_ptr<Runtime> start(const RuntimeOptions& options, std::string& error);
    ~Runtime();

    // Loads NAME, or the first scene of the list when empty.
    bool load_first_scene(const std::string& name, std::string& error);

    engine::World world;
    std::unique_ptr<engine::PhysicsSystem> physics;  // joined to `world` as a system and service
    engine::ClassRegistry registry;
    std::unique_ptr<engine::PrefStore> prefs;
    std::unique_ptr<engine::SceneLoader> loader;
    std::unique_ptr<engine::SceneManager> scenes;
    RuntimeOptions options;
    // What the service layers report to the outside world (analytics events, ad requests),
    // in order, for `dump events`.
    engine::Value::Array events;

private:
    Runtime() = default;
};

// Where saved progress goes without --data-dir: $XDG_DATA_HOME/dragrace or ~/.local/share/dragrace.
std::filesystem::path default_data_dir();
// The content folder installed beside the executable.
std::filesystem::path default_content_dir();

}  // namespace app
