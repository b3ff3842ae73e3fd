/*
 * Feeds raw bytes to the bundle and manifest readers; a rejected input counts as a normal result,
 * while an accepted one that contradicts itself aborts.
 */
#include "fuzz/bundle_readers.h"

#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/manifest.h"

#include <cstdlib>
#include <string_view>

int fuzz_bundle_one(const std::uint8_t* data, std::size_t size) {
    auto opened = engine::bundle::BundleArchive::open(std::vector<std::uint8_t>(data, data + size), "fuzz");
    if (!opened) return 0;
    for (const engine::bundle::BundleEntry& entry : opened.archive->entries()) {
        engine::bundle::EntryReadResult read = opened.archive->read(entry.name);
        // An entry may fail to read, but a successful read must give exactly the size the archive
        // lists.
        if (read && read.bytes.size() != entry.size) std::abort();
    }
    return 0;
}

int fuzz_manifest_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::bundle::ManifestResult parsed = engine::bundle::parse_manifest(text);
    if (!parsed) return 0;
    // What was accepted must survive being written and read again.
    engine::bundle::ManifestResult again = engine::bundle::parse_manifest(engine::bundle::write_manifest(*parsed.manifest));
    // The counts are compared first because the loop below looks up the accepted bundles alone and
    // would not notice extra ones.
    if (!again || again.manifest->bundles.size() != parsed.manifest->bundles.size()) std::abort();
    for (const auto& entry : parsed.manifest->bundles)
        if (!again.manifest->find(entry.name) || !(*again.manifest->find(entry.name) == entry)) std::abort();
    return 0;
}
