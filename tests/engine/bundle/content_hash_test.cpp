/*
 * Checks the content hash against known digests, then its hex text form and its comparison. Hashes
 * of short strings go out through to_hex and back through parse_hash. Both parse functions get the
 * same malformed texts, for which one must report failure and the other must give the zero hash.
 */
#include "engine/bundle/content_hash.h"

#include <gtest/gtest.h>

namespace {

using engine::bundle::ContentHash;
using engine::bundle::hash_bytes;
using engine::bundle::parse_hash;
using engine::bundle::parse_hash_or_zero;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ContentHash, IsBlake2bWithASixteenByteDigest) {
    // Reference values of BLAKE2b-128 (unkeyed), as Python's hashlib.blake2b(digest_size=16) gives.
    EXPECT_EQ(hash_bytes({}).to_hex(), "cae66941d9efbd404e4d88758ea67670");
    EXPECT_EQ(hash_bytes(bytes("abc")).to_hex(), "cf4ab791c62b8d2b2109c90275287816");
}

TEST(ContentHash, HexRoundTripAndParsing) {
    const ContentHash h = hash_bytes(bytes("gameplay"));
    EXPECT_EQ(parse_hash(h.to_hex()), h);
    std::string upper = h.to_hex();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(parse_hash(upper), h);
    // In order: empty, 1 digit, 31 digits, 33 digits, then two texts of the right length, 32,
    // whose first character is not a hex digit.
    for (std::string_view bad : {"", "0", "cae66941d9efbd404e4d88758ea6767", "cae66941d9efbd404e4d88758ea676700",
                                 "gae66941d9efbd404e4d88758ea67670", " ae66941d9efbd404e4d88758ea67670"}) {
        EXPECT_FALSE(parse_hash(bad)) << bad;
        EXPECT_TRUE(parse_hash_or_zero(bad).is_zero()) << bad;
    }
    EXPECT_FALSE(parse_hash_or_zero(h.to_hex()).is_zero());
}

TEST(ContentHash, ComparesEveryByte) {
    const ContentHash a = hash_bytes(bytes("one"));
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        ContentHash b = a;
        // Flips just the top bit of byte i, so a comparison that skips a byte fails at that i.
        b.bytes[i] ^= 0x80;
        EXPECT_FALSE(engine::bundle::same_hash(a, b)) << i;
        EXPECT_NE(a, b);
    }
    EXPECT_TRUE(engine::bundle::same_hash(a, a));
    EXPECT_NE(hash_bytes(bytes("one")), hash_bytes(bytes("one ")));
}

}  // namespace
