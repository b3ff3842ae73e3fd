#pragma once
// A bundle accepted and mounted in front of the shipped content: its scenes open by name until
// it is unloaded (AssetBundles::unload). Holding one keeps nothing mounted by itself.

#include "engine/bundle/content_hash.h"
#include "engine/content/bundle_source.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class LoadedBundle {
public:
    LoadedBundle(std::string name, bundle::ContentHash hash, std::shared_ptr<const BundleSource> source)
        : name_(std::move(name)), hash_(hash), source_(std::move(source)) {}

    const std::string& name() const { return name_; }
    const bundle::ContentHash& hash() const { return hash_; }
    const BundleSource& source() const { return *source_; }
    const std::shared_ptr<const BundleSource>& shared_source() const { return source_; }
    // The scene files it holds: entries under "scenes/" ending in ".json", in archive order.
    std::vector<std::string> scene_paths() const;

private:
    std::string name_;
    bundle::ContentHash hash_;
    std::shared_ptr<const BundleSource> source_;
};

}  // namespace engine
