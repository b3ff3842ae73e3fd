#pragma once
// A throw-away content folder for scene and prefab files written by a test.

#include <filesystem>
#include <fstream>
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
    }
    ~ContentDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    void write(std::string_view file, std::string_view text) const {
        std::ofstream(path_ / file) << text;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace test
