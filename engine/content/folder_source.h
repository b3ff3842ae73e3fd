#pragma once
// Content read from a folder on disk: the content the app ships, or a bundle's files laid out
// as a folder while developing. Only regular files inside the folder are read, each within
// limits::max_content_file_bytes.

#include "engine/content/content_source.h"

#include <filesystem>

namespace engine {

class FolderSource final : public ContentSource {
public:
    explicit FolderSource(std::filesystem::path root);

    const std::string& label() const override { return label_; }
    bool contains(std::string_view file) const override;
    ContentRead read(std::string_view file) const override;
    std::vector<std::string> list(std::string_view folder) const override;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::string label_;
};

}  // namespace engine
