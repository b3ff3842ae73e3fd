#pragma once
// The versioned bundle cache: verified bundles kept on disk by name and content hash.
//
// Layout: <folder>/<bundle name>/<32 hex digits of the hash>, plus "<hash>.part" only while a
// store is being written.
//
// Contract
// - Only verified bytes are stored: store() checks the hash itself, writes a temporary file,
//   syncs it, renames it into place and syncs the folder, so a crash leaves the old copy or the
//   new one, never a half-written file under a hash name.
// - Other copies of the same name are removed only after the new one is in place.
// - load() checks the hash of what it reads, every time; a copy that fails is removed and logged.
// - Names are checked (engine::bundle::is_bundle_name) and hashes are hex, so nothing is ever
//   read or written outside the folder; files are opened without following symbolic links.

#include "engine/bundle/content_hash.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::cache {

struct [[nodiscard]] CacheResult {
    bool ok = false;
    std::string error;  // one line
    explicit operator bool() const { return ok; }
};

class BundleCache {
public:
    explicit BundleCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The verified bytes of the copy of `name` with `hash`; nothing when there is none, it is
    // damaged (then it is removed), or it is not `expected_size` bytes long (when that is given).
    std::optional<std::vector<std::uint8_t>> load(std::string_view name, const bundle::ContentHash& hash,
                                                  std::uint64_t expected_size = 0);
    CacheResult store(std::string_view name, const bundle::ContentHash& hash, std::span<const std::uint8_t> bytes);
    // Hashes of the copies on disk (not verified), sorted.
    std::vector<bundle::ContentHash> cached(std::string_view name) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace engine::cache
