#pragma once
// The bundle manifest: the asset "AssetBundleManifest" inside the manifest bundle "AssetBundles",
// a JSON document naming every bundle of a build with its content hash and size in bytes.
//
//   {"format": 1,
//    "bundles": [{"name": "gameplay", "hash": "<32 hex digits>", "size": 123456}]}
//
// The reader refuses, with one line, anything else: bad JSON, a document, string, nesting or list
// past the limits of bundle_limits.h, duplicate or unknown keys, a bundle named twice, a bad name
// or hash, a size that is not a whole number within the bundle limit.

#include "engine/bundle/content_hash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::bundle {

inline constexpr std::string_view manifest_bundle_name = "AssetBundles";
inline constexpr std::string_view manifest_asset_name = "AssetBundleManifest";
inline constexpr int manifest_format = 1;

struct ManifestEntry {
    std::string name;
    ContentHash hash;
    std::uint64_t size = 0;
    friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

struct Manifest {
    std::vector<ManifestEntry> bundles;  // in document order
    const ManifestEntry* find(std::string_view name) const;
};

struct [[nodiscard]] ManifestResult {
    std::optional<Manifest> manifest;
    std::string error;
    explicit operator bool() const { return manifest.has_value(); }
};

ManifestResult parse_manifest(std::string_view text);
// The document parse_manifest reads back; bundles sorted by name, so the same build gives the same bytes.
std::string write_manifest(const Manifest& manifest);

// A bundle name: 1 to 64 of [A-Za-z0-9._-], not starting with '.'. It is used as a server path and
// a cache folder name, so nothing else gets through.
bool is_bundle_name(std::string_view name);

}  // namespace engine::bundle
