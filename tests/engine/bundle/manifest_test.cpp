/*
 * Feeds manifest text to parse_manifest and checks either the bundles it yields or the error it
 * gives. Small builders wrap an entry in a valid outer object, so that a bad case differs from a
 * good manifest in one place. A table of bad texts drives one parameterized test, which also runs
 * each text through the fuzz entry point. The written form is checked by reading it back and
 * writing it again.
 */
#include "engine/bundle/manifest.h"

#include "engine/bundle/bundle_limits.h"
#include "fuzz/bundle_readers.h"

#include <gtest/gtest.h>

namespace {

using engine::bundle::parse_manifest;

// Lower case, because it is compared directly with what to_hex returns.
constexpr std::string_view hash = "0123456789abcdef0123456789abcdef";

std::string one(std::string_view entry) {
    return "{\"format\": 1, \"bundles\": [" + std::string(entry) + "]}";
}
// The size is pasted in without quotes, so a caller can pass any JSON token: "-1", "1e3", or
// "\"1200\"" for a string where a number belongs.
std::string gameplay(std::string_view size = "1200") {
    return one("{\"name\": \"gameplay\", \"hash\": \"" + std::string(hash) + "\", \"size\": " + std::string(size) + "}");
}

TEST(Manifest, ReadsBundlesWithHashAndSize) {
    // The first hash mixes upper and lower case; the test expects to_hex to give it back all in
    // lower case.
    auto parsed = parse_manifest(
        "{\"format\": 1, \"bundles\": [{\"name\": \"gameplay\", \"hash\": \"0123456789ABCDEF0123456789abcdef\", "
        "\"size\": 1200}, {\"name\": \"extra-1.v2\", \"hash\": \"ffffffffffffffffffffffffffffffff\", \"size\": 1}]}");
    ASSERT_TRUE(parsed) << parsed.error;
    ASSERT_EQ(parsed.manifest->bundles.size(), 2u);
    const auto* g = parsed.manifest->find("gameplay");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->hash.to_hex(), hash);
    EXPECT_EQ(g->size, 1200u);
    EXPECT_EQ(parsed.manifest->find("AssetBundles"), nullptr);
}

TEST(Manifest, WrittenManifestReadsBackTheSame) {
    engine::bundle::Manifest m;
    // Added out of name order on purpose: "zeta" goes in first and must come back second. m itself
    // keeps its order, so m.bundles[0] is still "zeta" when it is compared below.
    m.bundles.push_back({"zeta", *engine::bundle::parse_hash(hash), 5});
    m.bundles.push_back({"gameplay", *engine::bundle::parse_hash("ffffffffffffffffffffffffffffffff"), 77});
    const std::string text = engine::bundle::write_manifest(m);
    auto again = parse_manifest(text);
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.manifest->bundles[0].name, "gameplay");  // sorted
    EXPECT_EQ(*again.manifest->find("zeta"), m.bundles[0]);
    // Writing the sorted manifest again gives the same text, so the output does not depend on the
    // order in which bundles were added.
    EXPECT_EQ(engine::bundle::write_manifest(*again.manifest), text);
}

// name becomes the last part of the gtest test name, so it must be unique in the table and hold
// only letters, digits and underscores. error_part needs to be just a piece of the error message.
struct Bad {
    std::string name;
    std::string text;
    std::string error_part;
};

std::vector<Bad> bad_manifests() {
    using engine::bundle::max_manifest_bytes;
    std::string deep = std::string(20, '[') + std::string(20, ']');
    std::string many = "{\"format\": 1, \"bundles\": [";
    // Runs to the maximum inclusive, which makes one entry more than allowed. The names b0, b1 and
    // so on are distinct, so the count is the one thing wrong with this text.
    for (std::size_t i = 0; i <= engine::bundle::max_manifest_bundles; ++i)
        many += (i ? "," : "") + std::string("{\"name\": \"b") + std::to_string(i) + "\", \"hash\": \"" +
                std::string(hash) + "\", \"size\": 1}";
    many += "]}";
    // The "truncated" row keeps 40 characters, which ends inside the name, after "game". The
    // "twice" row cuts the bare entry out of gameplay(): the text before it is 26 characters long
    // and the closing "]}" is 2, hence substr(26, size - 28). Keep "twice" as the last row,
    // because a test below fetches it with back().
    return {
        {"empty", "", "not valid JSON"},
        {"garbage", "PK\x03\x04 binary", "not valid JSON"},
        {"truncated", gameplay().substr(0, 40), "not valid JSON"},
        {"trailing", gameplay() + " {}", "not valid JSON"},
        {"array", "[]", "not a JSON object"},
        {"oversized", std::string(max_manifest_bytes + 1, ' '), "over the limit"},
        {"deep", "{\"format\": 1, \"bundles\": " + deep + "}", "nests deeper"},
        {"long_string", one("{\"name\": \"" + std::string(300, 'g') + "\"}"), "longer than"},
        {"long_key", "{\"" + std::string(300, 'k') + "\": 1}", "key longer"},
        {"duplicate_key", "{\"format\": 1, \"format\": 1, \"bundles\": []}", "twice in one object"},
        {"duplicate_inner_key",
         one("{\"name\": \"gameplay\", \"hash\": \"" + std::string(hash) + "\", \"hash\": \"" + std::string(hash) +
             "\", \"size\": 1}"),
         "twice in one object"},
        {"unknown_key", "{\"format\": 1, \"bundles\": [], \"extra\": 1}", "unknown key \"extra\""},
        {"unknown_entry_key", one("{\"name\": \"gameplay\", \"crc\": 1}"), "unknown key \"crc\""},
        {"no_format", "{\"bundles\": []}", "\"format\""},
        {"other_format", "{\"format\": 2, \"bundles\": []}", "\"format\""},
        {"float_format", "{\"format\": 1.0, \"bundles\": []}", "\"format\""},
        {"no_bundles", "{\"format\": 1}", "\"bundles\""},
        {"bundles_object", "{\"format\": 1, \"bundles\": {}}", "\"bundles\""},
        {"too_many", many, "over the limit"},
        {"entry_not_object", one("\"gameplay\""), "not an object"},
        {"no_name", one("{\"hash\": \"" + std::string(hash) + "\", \"size\": 1}"), "\"name\""},
        {"path_name", one("{\"name\": \"../gameplay\", \"hash\": \"" + std::string(hash) + "\", \"size\": 1}"), "\"name\""},
        {"slash_name", one("{\"name\": \"a/b\", \"hash\": \"" + std::string(hash) + "\", \"size\": 1}"), "\"name\""},
        {"short_hash", one("{\"name\": \"gameplay\", \"hash\": \"0123\", \"size\": 1}"), "\"hash\""},
        {"number_hash", one("{\"name\": \"gameplay\", \"hash\": 12, \"size\": 1}"), "\"hash\""},
        {"negative_size", gameplay("-1"), "\"size\""},
        {"float_size", gameplay("1.5"), "\"size\""},
        {"exponent_size", gameplay("1e3"), "\"size\""},
        {"string_size", gameplay("\"1200\""), "\"size\""},
        {"huge_size", gameplay("99999999999999999999999"), "\"size\""},
        {"size_over_limit", gameplay("4294967296"), "outside 1 to"},
        {"zero_size", gameplay("0"), "outside 1 to"},
        {"twice", "{\"format\": 1, \"bundles\": [" + gameplay().substr(26, gameplay().size() - 28) + ", " +
                      gameplay().substr(26, gameplay().size() - 28) + "]}",
         "twice"},
    };
}

class BadManifest : public ::testing::TestWithParam<Bad> {};

TEST_P(BadManifest, IsRefusedWithOneLine) {
    auto parsed = parse_manifest(GetParam().text);
    ASSERT_FALSE(parsed) << "accepted";
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(parsed.error.rfind("manifest ", 0), 0u) << parsed.error;
    EXPECT_NE(parsed.error.find(GetParam().error_part), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    const auto& t = GetParam().text;
    // The fuzz entry point takes raw bytes and a length. Running the table through it keeps it
    // working on these inputs in the normal test run too.
    EXPECT_EQ(fuzz_manifest_one(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BadManifest, ::testing::ValuesIn(bad_manifests()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(Manifest, TheTwiceCaseReallyListsOneBundleTwice) {
    // Guards the table above: its text must be two valid entries, not broken JSON.
    const Bad twice = bad_manifests().back();
    // Looks for the full message, since the table's "twice" alone would also match the duplicate
    // key error, "twice in one object".
    EXPECT_NE(parse_manifest(twice.text).error.find("lists the bundle 'gameplay' twice"), std::string::npos);
}

}  // namespace
