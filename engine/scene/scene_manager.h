#pragma once
// The scene manager: the ordered scene list (a scene's position is its build index), scene
// switches at the end of the frame, background loads, and the active scene's name and index.
// A switch builds the new scene completely before the old one goes; a scene that fails to
// build leaves the running one in place and logs why.
//
// The scene list is the content file "scenes.json": { "scenes": ["Boot", "Menu", ...] };
// scene NAME is the file "scenes/NAME.json", read through the loader's content mounts, so a
// listed scene that no mount holds (a level before its bundle is mounted) fails to load,
// naming the scene and the mounts searched.

#include "engine/scene/scene_loader.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// What a background load reports while it runs.
struct SceneLoadProgress {
    float progress = 0;  // 0 until parsed, 0.9 parsed, 1 switched
    bool done = false;   // the switch happened, or failed (then `error` says why)
    std::string error;
};

class SceneManager {
public:
    SceneManager(World& world, SceneLoader& loader, std::vector<std::string> scene_list);
    ~SceneManager();

    static std::optional<std::vector<std::string>> read_scene_list(const SceneLoader& loader, std::string& error);

    int scene_count() const { return int(scenes_.size()); }
    // -1 when the name is not in the list.
    int build_index(std::string_view name) const;
    const std::vector<std::string>& scene_list() const { return scenes_; }

    // Whether NAME is listed and some content mount holds its file; false, with the reason a
    // load would give, when not.
    bool loadable(std::string_view name, std::string& error) const;
    // Switches now (start-up and tests). False, with the reason, when the scene cannot be built.
    bool load_now(std::string_view name, std::string& error);
    // Switches at the end of the current frame. A later request in the same frame wins.
    void load(std::string_view name);
    void load(int build_index);
    // Reads the file off the main thread and switches at the end of the next frame.
    std::shared_ptr<const SceneLoadProgress> load_async(std::string_view name);

    const std::string& active_name() const { return active_name_; }
    int active_index() const { return build_index(active_name_); }
    const std::string& last_error() const { return last_error_; }
    SceneLoader& loader() { return loader_; }

private:
    struct AsyncLoad;
    bool check_listed(std::string_view name, std::string& error) const;
    bool switch_to(std::string_view name, const Value& document, std::string& error);
    void poll_async();

    World& world_;
    SceneLoader& loader_;
    std::vector<std::string> scenes_;
    std::string active_name_;
    std::string last_error_;
    std::optional<std::string> pending_;
    std::unique_ptr<AsyncLoad> async_;
};

// The scene manager of a world (registered by whoever runs the game).
SceneManager& scenes(World& world);

}  // namespace engine
