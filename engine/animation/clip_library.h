#pragma once
// ClipLibrary: the world's parsed animation clips, each file read once through the scene
// loader's content mounts (read again after a bundle is mounted or unmounted). Registers
// itself as the world's ClipLibrary service.

#include "engine/animation/animation_clip.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class World;

class ClipLibrary {
public:
    explicit ClipLibrary(World& world);
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // The clip of a content file, parsed on first use. Null with `error` set when the file
    // cannot be read or is not a valid clip (a failure is not cached: a fixed file loads).
    std::shared_ptr<const AnimationClip> get(std::string_view file, std::string& error);
    // Clips made in code (tests, generated content) under a file name of their own.
    void add(std::string file, AnimationClip clip);

private:
    World& world_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;  // read from content
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> added_;  // made in code
    std::uint64_t generation_ = 0;  // of the mounts clips_ was read from
};

}  // namespace engine
