#pragma once
// Content read from a bundle in memory (a zip archive, see engine/bundle). The archive's entry
// names were checked when it was opened; entries are inflated on each read and never written
// to disk.

#include "engine/bundle/bundle_archive.h"
#include "engine/content/content_source.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class BundleSource final : public ContentSource {
public:
    // `label` as bundle::BundleArchive::open() was given it ("bundle 'gameplay'").
    BundleSource(std::unique_ptr<bundle::BundleArchive> archive, std::string label);

    const std::string& label() const override { return label_; }
    bool contains(std::string_view file) const override;
    ContentRead read(std::string_view file) const override;
    std::vector<std::string> list(std::string_view folder) const override;

    const bundle::BundleArchive& archive() const { return *archive_; }

private:
    std::unique_ptr<bundle::BundleArchive> archive_;
    std::string label_;
    mutable std::mutex reading_;  // one archive reads on one thread at a time
};

// A bundle file on disk (a tree the build wrote, a copy handed to a test), read whole into
// memory within bundle::max_bundle_bytes and opened. Null, with one line naming the file and
// what is wrong, when it cannot be read or is not a sound bundle. libzip's own check of the
// archive waits for the first entry read (bundle::ZipCheck::at_first_read).
std::shared_ptr<BundleSource> open_bundle_file(const std::filesystem::path& file, std::string& error);

}  // namespace engine
