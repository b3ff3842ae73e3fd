// Scene files: parse, then build with every class the game registers (placements reach the
// real prefabs, so their overrides are fuzzed too), then write every field back.

#include "app/runtime.h"
#include "engine/content/folder_source.h"
#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"
#include "fuzz/fuzz_one.h"
#include "fuzz/verbose.h"

#include <string>
#include <string_view>

namespace {
// The level prefabs in front of the app's, as with the gameplay bundle accepted.
const engine::ContentMounts& game_content() {
    static engine::ContentMounts mounts;
    if (mounts.sources().empty()) {
        mounts.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_GAMEPLAY_DIR));
        mounts.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_CONTENT_DIR));
    }
    return mounts;
}
}  // namespace

int fuzz_one(const std::uint8_t* data, std::size_t size) {
    static engine::World world;
    static engine::SceneLoader loader(world, app::all_classes(), game_content());
    std::string error;
    auto document = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!document) return fuzz::rejected(error);
    auto build = loader.build(*document, "scenes/fuzz.json", error);
    if (!build) return fuzz::rejected(error);
    std::size_t written = 0;
    for (const auto& object : build->objects)
        for (const auto& component : object->components())
            for (const auto& field : component->info().fields) written += engine::to_json(field.write(*component)).size();
    return written > 0 ? 0 : 0;
}
