#pragma once
// Limits on what a bundle may hold. Real content stays far below each one (the level scenes are a
// few MB); anything past them is refused as damaged or hostile rather than read.

#include <cstddef>

namespace engine::bundle {

inline constexpr std::size_t max_bundle_bytes = 256u << 20;       // a bundle file as downloaded
inline constexpr std::size_t max_entries = 4096;                  // entries in one bundle
inline constexpr std::size_t max_entry_bytes = 64u << 20;         // one entry, uncompressed
inline constexpr std::size_t max_total_entry_bytes = 256u << 20;  // all entries, uncompressed
inline constexpr std::size_t max_entry_name_bytes = 255;
// Deflate cannot expand past ~1032:1; a claim beyond this is a bomb or a lie.
inline constexpr std::size_t max_compression_ratio = 1100;

inline constexpr std::size_t max_manifest_bytes = 1u << 20;
inline constexpr std::size_t max_manifest_depth = 8;
inline constexpr std::size_t max_manifest_bundles = 1024;
inline constexpr std::size_t max_manifest_string_bytes = 256;

}  // namespace engine::bundle
