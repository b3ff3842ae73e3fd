/*
 * Checks reading JSON into a Value, writing it back, and shortening text for messages. The tests
 * go through parse_json, to_json and limits::shorten, and build oversized input from the constants
 * in engine::limits. A failed parse gives an empty result and fills the error string, which must
 * stay short however big the input is.
 */
#include "engine/core/value.h"

#include "engine/core/input_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(ValueTest, JsonKeepsKeyOrderAndTellsIntegersFromNumbers) {
    std::string error;
    auto v = engine::parse_json(R"({"b": 1, "a": 1.5, "c": [true, null, "x"]})", error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE(v->find("b")->is_int());
    EXPECT_FALSE(v->find("a")->is_int());
    EXPECT_EQ(engine::to_json(*v), R"({"b":1,"a":1.5,"c":[true,null,"x"]})");
    // Setting an existing key keeps its place, even when the type changes; a new key goes to the
    // end.
    v->set("a", "changed");
    v->set("d", 4);
    EXPECT_EQ(engine::to_json(*v), R"({"b":1,"a":"changed","c":[true,null,"x"],"d":4})");
}

TEST(ValueTest, ParseErrorsSayWhere) {
    std::string error;
    EXPECT_FALSE(engine::parse_json("{\n  \"a\": [1, 2,\n}", error));
    // The comma calls for another value, so parsing stops at the closing brace, the first
    // character of the third line.
    EXPECT_THAT(error, ::testing::StartsWith("line 3, column 1:"));
}

// Builds depth levels: '[' with depth 2 gives [[]], while objects need a key and an innermost
// value, so '{' gives {"a":{"a":0}}.
std::string nested(std::size_t depth, char open, char close, std::string_view inner = "") {
    std::string text(depth, open);
    if (open == '{') {
        text.clear();
        for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
        text += "0";
    }
    text += inner;
    return text + std::string(depth, close);
}

// What a hostile file holds: one error naming the line and column, never a throw, an abort
// or a recursion as deep as the file.
TEST(ValueTest, HostileJsonIsAnErrorWithItsPlace) {
    const std::string long_string = "[\"" + std::string(engine::limits::max_json_string_bytes + 1, 'x') + "\"]";
    const std::string too_big = "[" + std::string(engine::limits::max_content_file_bytes, ' ') + "]";
    // Stays under the string limit of 65536 so that the escape is what fails; quoting the whole
    // token would make a message of 60,000 bytes.
    const std::string bad_escape = "[\"" + std::string(60000, 'x') + "\\q\"]";
    // Columns count from 1: in the nested lists the 65th bracket is the first beyond the limit of
    // 64, hence column 65.
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"a number past a double", R"({"a": 1e999})", "line 1, column 7: number overflow parsing '1e999'"},
        {"a negative one", "[\n -1e999]", "line 2, column 2: number overflow parsing '-1e999'"},
        {"lists 25,000 deep", nested(25000, '[', ']'), "line 1, column 65: lists and objects nest deeper than the limit of 64"},
        {"objects 25,000 deep", nested(25000, '{', '}'), "nest deeper than the limit of 64"},
        {"a string too long", long_string, "line 1, column 2: a string longer than the limit of 65536 bytes"},
        {"a file too big", too_big, "more than the limit of 4194304"},
        {"invalid UTF-8", "[\"a\xff\"]", "ill-formed UTF-8 byte"},
        {"a long string with a bad escape", bad_escape, "last read: '\"xxxxxxxx"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::parse_json(c.text, error)) << c.what;
        EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.what;
        EXPECT_LT(error.size(), 300u) << c.what << ": " << error;
    }
}

TEST(ValueTest, NestingUpToTheLimitAndRepeatedKeysParseAsBefore) {
    std::string error;
    EXPECT_TRUE(engine::parse_json(nested(engine::limits::max_json_depth, '[', ']'), error)) << error;
    EXPECT_TRUE(engine::parse_json(R"(["[[[[", "\\\"{{{{"])", error)) << error;  // brackets in strings do not nest
    auto v = engine::parse_json(R"({"a": 1, "b": 2, "a": 3, "c": 4, "a": 5})", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(engine::to_json(*v), R"({"a":5,"b":2,"c":4})");  // the first place, the last value
}

TEST(ValueTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
    // Each bad byte becomes one U+FFFD, written EF BF BD. The literals are split before b because
    // the hex escape would otherwise take it in as a digit.
    EXPECT_EQ(engine::to_json(engine::Value("a\xff\xfe" "b")), "\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\"");
    EXPECT_EQ(engine::to_json(engine::Value(engine::Value::Object{{"\xc3", 1}})), "{\"\xEF\xBF\xBD\":1}");
}

TEST(ValueTest, ShortenCutsOnCharactersAndShowsControlsAndBrokenBytes) {
    // The limit of 80 counts characters, not bytes: 78 x, ö and ! take 81 bytes and stay whole,
    // while 81 characters are cut to 80 plus an ellipsis.
    const std::pair<std::string, std::string> cases[] = {
        {"short", "short"},
        {std::string(81, 'x'), std::string(80, 'x') + "…"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {"tab\tline\nbell\x07", "tab\tline?bell?"},
        {"\xff\xc3x", "?" "?x"},
        {std::string(78, 'x') + "ö!", std::string(78, 'x') + "ö!"},
        {std::string(80, 'x') + "ö", std::string(80, 'x') + "…"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(engine::limits::shorten(text), shown) << text;
}

}  // namespace
