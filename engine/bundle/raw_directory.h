#pragma once
// The zip's central directory exactly as it is stored. libzip hands names out as C strings with NUL
// bytes turned into spaces, which would hide a NUL in a name; this walk sees the stored bytes. It
// is also all that checking a bundle's directory needs, so a bundle can be opened without loading
// libzip (ZipCheck::at_first_read). Only the classic (non-zip64) directory is accepted: bundles
// are far below its limits.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::bundle {

struct RawDirectoryEntry {
    std::string name;
    std::uint32_t flags = 0;   // general purpose bits; bit 0: encrypted
    std::uint32_t method = 0;  // 0 stored, 8 deflate
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;  // uncompressed, as declared
};

struct RawDirectory {
    std::vector<RawDirectoryEntry> entries;  // in directory order
    std::string error;                       // set when the directory cannot be walked
};

RawDirectory read_raw_directory(std::span<const std::uint8_t> zip);

}  // namespace engine::bundle
