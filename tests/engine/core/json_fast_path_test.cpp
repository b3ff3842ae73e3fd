/*
 * Compares two JSON readers on the same text: read_plain, which is quick but may decline, and
 * read_full, which serves as the reference. Whenever the quick one returns a value, the full one
 * must return an equal value, and a decline is a failure only where the text is marked plain. The
 * table covers the forms of the syntax, a second test sits on either side of the size limits, and
 * the last repeats the comparison on the game's content folder.
 */
#include "engine/core/json_fast_path.h"

#include "engine/core/input_limits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using engine::Value;
namespace jd = engine::json_detail;

struct Case {
    const char* name;
    std::string text;
    bool plain;  // the quick reader must take it (else it may decline)
};

class JsonFastPath : public ::testing::TestWithParam<Case> {};

// Whatever the quick reader takes, it reads as the full parser does; what it declines is left
// to the full parser (errors, and the rare forms it does not handle).
TEST_P(JsonFastPath, ReadsAsTheFullParserOrDeclines) {
    const Case& c = GetParam();
    std::string error;
    const auto full = jd::read_full(c.text, error);
    const auto quick = jd::read_plain(c.text);
    if (c.plain) {
        ASSERT_TRUE(quick) << "declined a plain text";
    }
    if (!quick) return;
    // This has to be ASSERT, since the next line dereferences the full result and must not run
    // when there is none.
    ASSERT_TRUE(full) << "took a text the full parser refuses: " << error;
    EXPECT_EQ(*quick, *full) << engine::to_json(*quick) << " vs " << engine::to_json(*full);
}

// The number cases sit on the edges of the types: 9223372036854775807 is the largest signed 64-bit
// integer, and past_int64 goes one beyond it, one beyond the smallest, and one beyond the unsigned
// maximum 18446744073709551615. The repeated_keys text repeats a key in the root and in a nested
// object, so both readers must settle duplicates alike. In many_keys the duplicate k1 comes after
// seventeen different keys, so it must also be noticed in a larger object.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonFastPath,
    ::testing::Values(
        Case{"nested", R"( {"a": [1, 2.5, true, false, null, {"b": "c"}], "d": {}} )", true},
        Case{"empty_containers", "[[], {}, [{}], {\"x\": []}]", true},
        Case{"whitespace", "\t\r\n [ 1 ,\n2 ]\r\n", true},
        Case{"escapes", R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac", "\ud83d\ude00", "\u0000"])", true},
        Case{"utf8", "[\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xd8\xa7\xd9\x84\"]", true},
        Case{"integers", "[0, -0, 7, -7, 9223372036854775807, -9223372036854775808]", true},
        Case{"past_int64", "[9223372036854775808, 18446744073709551615, 18446744073709551616, -9223372036854775809]", true},
        Case{"doubles", "[1.5, -0.25, 1e3, 1E-3, 2.5e+10, 0.1, 1e308, 2.2250738585072014e-308, 123456789012345678901234567890.5]", true},
        Case{"tiny_double", "[5e-324, 1e-400]", false},
        Case{"repeated_keys", R"({"a": 1, "b": 2, "a": 3, "c": {"x": 1, "x": [2]}})", true},
        Case{"many_keys", R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":17,"k1":0})", true},
        Case{"scalar_root", "\"text\"", true},
        Case{"byte_order_mark", "\xef\xbb\xbf[1]", false},
        Case{"leading_zero", "[01]", false},
        Case{"bare_point", "[1.]", false},
        Case{"bare_exponent", "[1e]", false},
        Case{"plus_sign", "[+1]", false},
        Case{"trailing_comma", "[1,]", false},
        Case{"trailing_member_comma", "{\"a\": 1,}", false},
        Case{"control_character", "[\"a\x01b\"]", false},
        Case{"lone_low_surrogate", R"(["\udc00"])", false},
        Case{"unpaired_high_surrogate", R"(["\ud800x"])", false},
        Case{"overlong_utf8", "[\"\xc0\x80\"]", false},
        Case{"utf8_surrogate", "[\"\xed\xa0\x80\"]", false},
        Case{"past_unicode", "[\"\xf4\x90\x80\x80\"]", false},
        Case{"cut_utf8", "[\"\xe2\x82\"]", false},
        Case{"number_overflow", "[1e999]", false},
        Case{"bad_literal", "[tru]", false},
        Case{"two_values", "[1] 2", false},
        Case{"empty", "", false},
        Case{"unknown_escape", R"(["\x"])", false},
        Case{"unclosed", "{\"a\": [1, 2}", false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Past the nesting or string limits it declines, so that the full path names the limit.
TEST(JsonFastPathLimits, DeclinesPastTheNestingAndStringLimits) {
    // Gives depth opening brackets and as many closing ones, so nested(2) is [[]].
    const auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
    EXPECT_TRUE(jd::read_plain(nested(engine::limits::max_json_depth)));
    EXPECT_FALSE(jd::read_plain(nested(engine::limits::max_json_depth + 1)));
    // The limit counts the string as written from its opening quote, escapes included.
    const auto text = [](std::size_t bytes) { return "\"" + std::string(bytes, 'x') + "\""; };
    // The opening quote takes one byte, so limit - 1 letters reach the limit exactly and are
    // accepted, while one letter more passes it.
    EXPECT_TRUE(jd::read_plain(text(engine::limits::max_json_string_bytes - 1)));
    EXPECT_FALSE(jd::read_plain(text(engine::limits::max_json_string_bytes)));
    std::string error;
    // The quick reader only declines, without a reason. The same text given to parse_json must
    // fail with a message that names the limit.
    EXPECT_FALSE(engine::parse_json(text(engine::limits::max_json_string_bytes), error));
    EXPECT_NE(error.find("longer than the limit"), std::string::npos) << error;
}

// Every content file the game ships is plain: the quick reader takes each, value for value.
TEST(JsonFastPathContent, TakesEveryShippedFile) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DRAGRACE_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ostringstream text;
        // Binary mode keeps the line endings as they are on disk, so both readers see the file's
        // exact bytes.
        text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        std::string error;
        const auto full = jd::read_full(text.str(), error);
        ASSERT_TRUE(full) << entry.path() << ": " << error;
        const auto quick = jd::read_plain(text.str());
        ASSERT_TRUE(quick) << entry.path() << ": declined";
        EXPECT_EQ(*quick, *full) << entry.path();
        ++files;
    }
    // Without this, a folder with no JSON files would pass, as the loop would compare nothing.
    EXPECT_GT(files, 20);
}

}  // namespace
