/*
 * Resolves clip file names to shared, parsed clips. A lookup tries clips added from code first,
 * then the cache of parsed files, and only then reads and parses through the scene loader, caching
 * successes.
 */
#include "engine/animation/clip_library.h"

#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"

namespace engine {

ClipLibrary::ClipLibrary(World& world) : world_(world) { world_.set_service<ClipLibrary>(this); }

ClipLibrary::~ClipLibrary() {
    // Another library may have taken the service slot since; clearing it then would unregister
    // that one.
    if (world_.service<ClipLibrary>() == this) world_.set_service<ClipLibrary>(nullptr);
}

std::shared_ptr<const AnimationClip> ClipLibrary::get(std::string_view file, std::string& error) {
    if (auto it = added_.find(file); it != added_.end()) return it->second;
    const SceneLoader* loader = world_.service<SceneLoader>();
    if (!loader) {
        error = std::string(file) + ": no scene loader to read clip files through";
        return nullptr;
    }
    // A changed content generation may resolve the same name to a different file, so all file
    // clips are dropped. Clips in added_ stay, and holders of an old clip keep it alive through
    // their shared_ptr.
    if (const auto now = loader->content().generation(); now != generation_) {
        clips_.clear();
        generation_ = now;
    }
    if (auto it = clips_.find(file); it != clips_.end()) return it->second;
    auto document = loader->read_file(file, error);
    if (!document) return nullptr;
    auto clip = parse_clip(*document, file, error);
    if (!clip) return nullptr;
    auto shared = std::make_shared<const AnimationClip>(std::move(*clip));
    clips_.emplace(std::string(file), shared);
    return shared;
}

void ClipLibrary::add(std::string file, AnimationClip clip) {
    added_[std::move(file)] = std::make_shared<const AnimationClip>(std::move(clip));
}

}  // namespace engine
