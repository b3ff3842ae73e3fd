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

#include "engine/content/content_mounts.h"
#include "engine/content/content_name.h"
#include "engine/core/class_info.h"
#include "engine/core/game_object.h"
#include "engine/core/value.h"

#include <cstdint>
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
    // Files are read through `content` (which outlives the loader): the first mount that holds
    // a file serves it. Registers itself as the world's SceneLoader service (prefab spawning
    // reaches it there).
    SceneLoader(World& world, const ClassRegistry& registry, const ContentMounts& content);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Reads and parses a content file; `file` must stay inside the content (see
    // outside_content) and be within the limits of input_limits.h. Safe on any thread.
    std::optional<Value> read_file(std::string_view file, std::string& error) const;
    // Builds a parsed scene document; `file` names it in messages.
    std::optional<SceneBuild> build(const Value& document, std::string_view file, std::string& error);
    std::optional<SceneBuild> build_file(std::string_view file, std::string& error);

    // Creates a prefab's tree in the running world, under `parent` (or as a root).
    GameObject* instantiate(std::string_view prefab_file, GameObject* parent, std::string& error);

    const ContentMounts& content() const { return content_; }
    World& world() const { return world_; }

private:
    struct Job;
    const Value* prefab(std::string_view file, std::string& error);

    World& world_;
    const ClassRegistry& registry_;
    const ContentMounts& content_;
    std::map<std::string, Value, std::less<>> prefabs_;  // parsed once while the mounts stay the same
    std::uint64_t prefabs_generation_ = 0;
};

}  // namespace engine
