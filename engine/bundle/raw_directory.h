#pragma once
// The entry names exactly as the zip's central directory stores them. libzip hands names out as C
// strings with NUL bytes turned into spaces, which would hide a NUL in a name; this walk sees the
// stored bytes. Only the classic (non-zip64) directory is accepted: bundles are far below its limits.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::bundle {

struct RawDirectory {
    std::vector<std::string> names;  // in directory order
    std::string error;               // set when the directory cannot be walked
};

RawDirectory read_raw_directory(std::span<const std::uint8_t> zip);

}  // namespace engine::bundle
