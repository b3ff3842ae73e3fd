#pragma once
// The game's content as a running game sees it once the gameplay bundle is accepted: the
// bundle's files (the source folder gameplay/) in front of what the app ships (content/).
// For tests that load the real level scenes without building or opening a bundle.

#include "engine/content/content_mounts.h"
#include "engine/content/folder_source.h"

#include <memory>

namespace test {

inline void mount_game_content(engine::ContentMounts& mounts) {
    mounts.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_GAMEPLAY_DIR));
    mounts.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_CONTENT_DIR));
}

// What the app alone ships: its own scenes (the menu) must open from it without the bundle.
inline const engine::ContentMounts& app_content() {
    static engine::ContentMounts mounts;
    static const bool mounted =
        (mounts.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_CONTENT_DIR)), true);
    (void)mounted;
    return mounts;
}

// One set of mounts for the process (they are only read).
inline const engine::ContentMounts& game_content() {
    static engine::ContentMounts mounts;
    static const bool mounted = (mount_game_content(mounts), true);
    (void)mounted;
    return mounts;
}

}  // namespace test
