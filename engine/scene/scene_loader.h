#pragma once
// Builds object trees from scene and prefab files (JSON), off-line: nothing joins the world
// until the whole tree is built and every reference is resolved, so a broken file never
// leaves half a scene behind.
//
// A file holds { "objects": [ node, ... ] } (a prefab holds exactly one). A node is
//   { "name": "Car", "id": "car", "tag": "Player", "layer": 8, "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//     "components": [ { "type": "Spinner", "speed": 90 }, ... ],
//     "children": [ node, ... ] }
// or a prefab placement
//   { "prefab": "prefabs/Car.json", "name": ..., "position": ..., (any node key but
//     "components" and "id"... see below)
//     "overrides": { "Body/Wheel": { "active": false, "Wheel": { "radius": 0.4 } } } }
// An override is keyed by a path inside the prefab ("" is its root) and holds object keys
// and component types with the fields to change. Reference fields are written as a path
// of names from a root ("Canvas/Panel") or as "#id"; inside a prefab they are relative to
// the prefab's root ("" is the root itself) and ids are the prefab's own.
//
// Errors name the file, the object path and the field.

#include "engine/content/content_name.h"
#include "engine/core/class_info.h"
#include "engine/core/game_object.h"
#include "engine/core/value.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct SceneBuild {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
};

class SceneLoader {
public:
    // `content_root` is the folder that file names are relative to.
    // Registers itself as the world's SceneLoader service (prefab spawning reaches it there).
    SceneLoader(World& world, const ClassRegistry& registry, std::filesystem::path content_root);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Reads and parses a file of the content folder; `file` must stay inside it
    // (see outside_content) and be a regular file within the limits of input_limits.h.
    std::optional<Value> read_file(std::string_view file, std::string& error) const;
    // Builds a parsed scene document; `file` names it in messages.
    std::optional<SceneBuild> build(const Value& document, std::string_view file, std::string& error);
    std::optional<SceneBuild> build_file(std::string_view file, std::string& error);

    // Creates a prefab's tree in the running world, under `parent` (or as a root).
    GameObject* instantiate(std::string_view prefab_file, GameObject* parent, std::string& error);

    const std::filesystem::path& content_root() const { return content_root_; }
    World& world() const { return world_; }

private:
    struct Job;
    const Value* prefab(std::string_view file, std::string& error);

    World& world_;
    const ClassRegistry& registry_;
    std::filesystem::path content_root_;
    std::map<std::string, Value, std::less<>> prefabs_;  // parsed once per process
};

}  // namespace engine
