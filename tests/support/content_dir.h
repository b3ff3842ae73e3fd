#pragma once
// A throw-away content folder for scene and prefab files written by a test, and the content
// mounts that read it (what a loader under test is given).

#include "engine/content/content_mounts.h"
#include "engine/content/folder_source.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace test {

class ContentDir {
public:
    ContentDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("dragrace-test-" + std::to_string(seed()));
        std::filesystem::create_directories(path_ / "scenes");
        std::filesystem::create_directories(path_ / "prefabs");
        mounts_.mount_back(std::make_shared<engine::FolderSource>(path_));
    }
    ~ContentDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    void write(std::string_view file, std::string_view text) const {
        const auto path = path_ / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    const std::filesystem::path& path() const { return path_; }
    // The folder as the only content mount; a test may mount more in front.
    engine::ContentMounts& mounts() { return mounts_; }

private:
    std::filesystem::path path_;
    engine::ContentMounts mounts_;
};

}  // namespace test
