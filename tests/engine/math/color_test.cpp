/*
 * Pins how colours turn to and from hex text and how they blend. Parsing gives an empty optional
 * for anything outside the accepted form, and a parsed channel is its byte over 255. The tests
 * share no state, so they run in any order.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace engine {
namespace {

TEST(ColorHex, ReadsSixOrEightDigitsInEitherCase) {
    const struct {
        const char* text;
        Color expected;
    } cases[] = {
        {"#FF0000", Color::red()},
        {"#00ff00", Color::green()},
        {"#0000FF80", {0, 0, 1, 128.0f / 255.0f}},
        {"#FfFfFf00", {1, 1, 1, 0}},
        {"#336699", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
    };
    for (const auto& c : cases) {
        const auto color = from_hex(c.text);
        // Stops the test here on failure, because the next line dereferences the optional, which
        // is undefined when it is empty.
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(*color, c.expected) << c.text;
    }
}

TEST(ColorHex, RejectsAnythingElse) {
    for (const char* text : {"", "#", "FF0000", "#FF000", "#FF00000", "#FF0000000", "#GG0000", "#FF00 0",
                             "0xFF0000", "#FF0000FFx"})
        EXPECT_EQ(from_hex(text), std::nullopt) << '"' << text << '"';
}

TEST(ColorHex, WritesUpperCaseWithAlphaRoundedAndClamped) {
    EXPECT_EQ(to_hex(Color::yellow()), "#FFFF00FF");
    EXPECT_EQ(to_hex(Color::clear()), "#00000000");
    // Red clamps to FF, green to 00 and NaN alpha becomes 00. Blue is 0.5 * 255 = 127.5, which
    // rounds up to 128, hex 80.
    EXPECT_EQ(to_hex({2.0f, -1.0f, 0.5f, NAN}), "#FF008000");
    EXPECT_EQ(to_hex(*from_hex("#12ABef7C")), "#12ABEF7C");
}

TEST(ColorLerp, ChannelByChannelWithTClamped) {
    EXPECT_EQ(lerp(Color::black(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(lerp(Color::clear(), Color::red(), 0.25f), (Color{0.25f, 0, 0, 0.25f}));
    EXPECT_EQ(lerp(Color::black(), Color::white(), 3.0f), Color::white());
    EXPECT_EQ(lerp(Color::black(), Color::white(), -3.0f), Color::black());
}

}  // namespace
}  // namespace engine
