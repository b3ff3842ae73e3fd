/*
 * Computes 16-byte BLAKE2b digests with libsodium, compares them, and turns them into hex text and
 * back. hash_bytes and same_hash start the library themselves through ensure_sodium, so a caller
 * needs no set-up step; the hex functions do not use it. What to_hex writes, parse_hash reads back
 * to the same bytes.
 */
#include "engine/bundle/content_hash.h"

#include <sodium.h>

#include <cstdlib>

namespace engine::bundle {
namespace {

void ensure_sodium() {
    // sodium_init is safe to call again and from several threads; below 0 the library is unusable.
    static const int ready = sodium_init();
    if (ready < 0) std::abort();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ContentHash::is_zero() const {
    for (std::uint8_t b : bytes)
        if (b != 0) return false;
    return true;
}

std::string ContentHash::to_hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

ContentHash hash_bytes(std::span<const std::uint8_t> data) {
    ensure_sodium();
    ContentHash hash;
    crypto_generichash(hash.bytes.data(), hash.bytes.size(), data.data(), data.size(), nullptr, 0);
    return hash;
}

std::optional<ContentHash> parse_hash(std::string_view text) {
    ContentHash hash;
    // With the length settled here, the loop's reads, up to text[31], stay inside the text.
    if (text.size() != hash.bytes.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < hash.bytes.size(); ++i) {
        const int high = hex_value(text[2 * i]);
        const int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Example: "aF" gives high 10 and low 15, so the byte is 10 << 4 | 15 = 175.
        hash.bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return hash;
}

ContentHash parse_hash_or_zero(std::string_view text) { return parse_hash(text).value_or(ContentHash{}); }

bool same_hash(const ContentHash& a, const ContentHash& b) {
    ensure_sodium();
    return sodium_memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) == 0;
}

}  // namespace engine::bundle
