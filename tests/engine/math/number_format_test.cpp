/*
 * Pins two ways of rounding a float to int and two ways of writing a float as whole-number text.
 * The rounding functions differ at exact halves, and both formats round halves away from zero. NaN
 * becomes 0 as an int but stays visible as text, and values too big for int saturate in one case
 * and print in full in the other.
 */
#include "engine/math/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

struct RoundCase {
    float v;
    int expected;
};

// 12.5 and 13.5 go to 12 and 14, the even neighbours. The float just above 12.5 is no longer a
// half and goes to 13.
TEST(NumberRounding, HalfEvenRoundsHalvesToTheEvenNeighbour) {
    const RoundCase cases[] = {
        {12.5f, 12}, {13.5f, 14}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2}, {-0.5f, 0},
        {2.4f, 2},   {2.6f, 3},   {12.500001f, 13}, {-12.500001f, -13}, {100.0f, 100},
        {nan_f, 0},  {1e10f, INT_MAX}, {-1e10f, INT_MIN}, {inf_f, INT_MAX}, {-inf_f, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.v), c.expected) << c.v;
}

TEST(NumberRounding, HalfAwayRoundsHalvesAwayFromZero) {
    const RoundCase cases[] = {
        {2.5f, 3},  {-2.5f, -3}, {0.5f, 1}, {-0.5f, -1}, {2.4f, 2}, {-2.6f, -3},
        {0.49999997f, 0},      // the float just below a half; adding 0.5 and flooring gives 1
        {8388609.0f, 8388609},  // an odd whole number where x + 0.5 rounds up in float
        {nan_f, 0}, {3e9f, INT_MAX}, {-3e9f, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(round_half_away(c.v), c.expected) << c.v;
}

struct FormatCase {
    float v;
    const char* expected;
};

// The minus sign doesn't count towards the two digits, so -2.5 gives -03. A value that rounds to
// zero drops its sign, as -0.4 does, and so does NaN.
TEST(NumberFormat, Pattern00HasAtLeastTwoDigitsAndRoundsHalvesAway) {
    const FormatCase cases[] = {
        {7.4f, "07"},   {2.5f, "03"},   {-2.5f, "-03"}, {0.4f, "00"},  {-0.4f, "00"},   {0.0f, "00"},
        {-0.0f, "00"},  {0.5f, "01"},   {9.5f, "10"},   {99.5f, "100"}, {123.0f, "123"}, {-3.0f, "-03"},
        {-123.4f, "-123"}, {59.999f, "60"}, {1e9f, "1000000000"},
        {nan_f, "nan"}, {-nan_f, "nan"}, {inf_f, "inf"}, {-inf_f, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_00(c.v), c.expected) << c.v;
}

// Floats of 2^53 and above are whole already and need no rounding, but the largest has 39 digits,
// far beyond any 64-bit integer, so it needs another route to text.
TEST(NumberFormat, Pattern0HasNoMinimumWidth) {
    const FormatCase cases[] = {
        {63.5f, "64"}, {7.0f, "7"}, {0.4f, "0"}, {-0.4f, "0"}, {-12.5f, "-13"}, {0.5f, "1"}, {100.0f, "100"},
        {nan_f, "nan"}, {-inf_f, "-inf"},
        // Either side of 2^53, where whole numbers stop fitting the integer path.
        {9007198180999168.0f, "9007198180999168"}, {-9007199254740992.0f, "-9007199254740992"},
        {3.4028235e38f, "340282346638528859811704183484516925440"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_0(c.v), c.expected) << c.v;
}

}  // namespace
}  // namespace engine
