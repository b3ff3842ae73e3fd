/*
 * Picks out a bundle's scene files by entry name alone, keeping the full path with prefix and
 * extension.
 */
#include "engine/assets/loaded_bundle.h"

namespace engine {

std::vector<std::string> LoadedBundle::scene_paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : source_->archive().entries())
        if (entry.name.starts_with("scenes/") && entry.name.ends_with(".json")) paths.push_back(entry.name);
    return paths;
}

}  // namespace engine
