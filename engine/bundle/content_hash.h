#pragma once
// The 128-bit content hash of a bundle: BLAKE2b with a 16-byte digest, written as 32 lower-case
// hexadecimal digits. The same hash names a bundle in the manifest, in the cache and in the saved
// preference of the last accepted bundle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine::bundle {

struct ContentHash {
    std::array<std::uint8_t, 16> bytes{};  // all zero: "no hash"

    bool is_zero() const;
    std::string to_hex() const;  // 32 lower-case hex digits
    friend bool operator==(const ContentHash&, const ContentHash&) = default;
};

ContentHash hash_bytes(std::span<const std::uint8_t> data);

// Exactly 32 hex digits (either case); anything else is no hash.
std::optional<ContentHash> parse_hash(std::string_view text);
// The saved form's reading: an empty or unparsable text stands for the all-zero hash.
ContentHash parse_hash_or_zero(std::string_view text);

// Compares in time independent of where the hashes differ.
bool same_hash(const ContentHash& a, const ContentHash& b);

}  // namespace engine::bundle
