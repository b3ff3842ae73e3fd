#pragma once
// Content read from a bundle in memory (a zip archive, see engine/bundle). The archive's entry
// names were checked when it was opened; entries are inflated on each read and never written
// to disk.

#include "engine/bundle/bundle_archive.h"
#include "engine/content/content_source.h"

#include <memory>
#include <mutex>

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

}  // namespace engine
