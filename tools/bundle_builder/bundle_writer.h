#pragma once
// Writes a bundle (zip) from named byte strings, reproducibly: entries sorted by name, one fixed
// timestamp, deflate at level 9, fixed attributes and no extra fields, so the same files give the
// same bytes and so the same content hash. (Deflate output is fixed for one zlib version; a
// different zlib may pick other, equally valid, bytes.)

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct BundleFile {
    std::string name;  // entry name, '/' between parts
    std::vector<std::uint8_t> bytes;
};

struct [[nodiscard]] BundleBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

BundleBytes write_bundle(std::vector<BundleFile> files);

}  // namespace tools
