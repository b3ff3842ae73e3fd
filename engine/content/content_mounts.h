#pragma once
// The content the game reads, as an ordered list of sources: a file is read from the first
// source that holds it, so a bundle mounted in front of the built-in folder serves its scenes
// and replaces any file of the same name. Every reader of content (scenes, prefabs, clips,
// sounds, sprites, settings) reads through the world's ContentMounts service.
//
//   mounts.mount_back(std::make_shared<FolderSource>(content_dir));   // what the app ships
//   mounts.mount_front(accepted_bundle);                              // the downloaded levels
//
// Mounting and unmounting happen on the main thread; reads may come from any thread and see
// the list as it was when they began.

#include "engine/content/content_source.h"
#include "engine/core/value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentMounts {
public:
    void mount_front(std::shared_ptr<const ContentSource> source);
    void mount_back(std::shared_ptr<const ContentSource> source);
    // False when `source` is not mounted.
    bool unmount(const ContentSource* source);
    std::vector<std::shared_ptr<const ContentSource>> sources() const;
    // Counts the mounts and unmounts: a cache of parsed content (prefabs, clips) starts again
    // when it changes.
    std::uint64_t generation() const { return generation_.load(); }
    // Called on the mounting thread after each mount or unmount, by whoever owns the mounts
    // and the tables read from them (the sound table). Lives as long as the mounts.
    void on_change(std::function<void()> listener);

    bool contains(std::string_view file) const;
    // The first source's copy. A name outside the content, or in no source, is an error
    // naming it ("scenes/11.json: in no content mount (content folder /x)").
    ContentRead read(std::string_view file) const;
    // read() and parse_json() within the limits of engine/core/input_limits.h.
    std::optional<Value> read_json(std::string_view file, std::string& error) const;
    // Every name any source lists in `folder`, once (the front source's copy wins), sorted.
    std::vector<std::string> list(std::string_view folder) const;

private:
    void changed();

    mutable std::mutex changing_;
    std::atomic<std::uint64_t> generation_{0};
    std::vector<std::function<void()>> listeners_;
    std::vector<std::shared_ptr<const ContentSource>> sources_;  // front first
};

}  // namespace engine
