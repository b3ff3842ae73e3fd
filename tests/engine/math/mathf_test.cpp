/*
 * Covers the scalar helpers: angles in degrees, remainders, conversion to int, interpolation and
 * small comparisons. Most tests loop over a table of inputs and expected results, chosen around
 * wrap points, signs, clamping and the limits of int. Tolerances appear where float rounding is
 * expected, and exact comparison where the result must be a given value. Some pairs of functions
 * differ in one respect, such as wrapping or clamping, and the tables pin that difference.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// Shared by both angle tests. delta_angle takes no t, so its rows fill that field with 0.
struct AngleCase {
    float a, b, t, expected;
};

TEST(MathfAngles, LerpAngleTurnsTheShortWayWithoutWrappingTheResult) {
    const AngleCase cases[] = {
        {359, 1, 0.5f, 360},   // across 0 upwards: not wrapped back to 0
        {1, 359, 0.5f, 0},     // across 0 downwards
        {359, 1, 0, 359},      {359, 1, 1, 361},
        {359, 1, 2, 361},      // t clamped above
        {359, 1, -1, 359},     // and below
        {10, 350, 0.5f, 0},    {350, 10, 0.25f, 355},
        {0, 90, 0.5f, 45},     {0, 270, 0.5f, -45},
        {0, 730, 1, 10},       // b beyond a full turn
        {-30, 30, 0.5f, 0},    {720, 0, 0.5f, 720},
        {0, 180, 0.5f, 90},    // a half turn goes the positive way
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lerp_angle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " -> " << c.b << " t " << c.t;
}

// Results lie above -180 and up to 180 inclusive: a half turn reads as +180 whichever way it is
// given, while 181 becomes -179.
TEST(MathfAngles, DeltaAngleIsTheSignedShortestTurn) {
    const AngleCase cases[] = {
        {0, 90, 0, 90},  {90, 0, 0, -90}, {359, 1, 0, 2}, {1, 359, 0, -2},
        {0, 180, 0, 180}, {180, 0, 0, 180}, {0, -180, 0, 180}, {10, 370, 0, 0},
        {-720, 45, 0, 45}, {0, 181, 0, -179},
    };
    for (const auto& c : cases) EXPECT_NEAR(delta_angle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
}

struct BinaryCase {
    float a, b, expected;
};

TEST(MathfRemainders, FloatRemainderTakesTheSignOfTheDividend) {
    const BinaryCase cases[] = {
        {-7, 3, -1}, {7, -3, 1},  {7, 3, 1},      {-7, -3, -1},   {5.5f, 2, 1.5f},
        {-5.5f, 2, -1.5f}, {6, 3, 0}, {0.5f, 3, 0.5f}, {-0.5f, 3, -0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(float_remainder(c.a, c.b), c.expected) << c.a << " rem " << c.b;
    // A zero divisor gives NaN, not an error, as std::fmod does.
    EXPECT_TRUE(std::isnan(float_remainder(7, 0)));
}

// Unlike the remainder above, a negative input is lifted into the range: -10 in 360 gives 350, not
// -10.
TEST(MathfRemainders, RepeatWrapsIntoZeroToLength) {
    const BinaryCase cases[] = {
        {370, 360, 10}, {-10, 360, 350}, {360, 360, 0}, {0, 360, 0}, {-360, 360, 0},
        {725, 360, 5},  {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f},
        {-1e-6f, 360, 0},  // just below 0 would round onto 360, which is 0 again
    };
    for (const auto& c : cases) {
        const float r = repeat(c.a, c.b);
        EXPECT_NEAR(r, c.expected, 1e-4f) << c.a << " in " << c.b;
        EXPECT_GE(r, 0.0f);
        // The upper bound is excluded. Floats near 360 are about 3e-5 apart, so -1e-6 + 360 rounds
        // to 360 itself and has to be brought back to 0.
        EXPECT_LT(r, c.b);
    }
}

// Converting NaN or an out-of-range float to int is undefined in C++, so such values must be
// caught before the cast. INT_MAX has no exact float and rounds up to 2^31, so a limit test
// written as v > float(INT_MAX) would let 2^31 through.
TEST(MathfTruncation, TruncatesTowardZeroAndSaturates) {
    const struct {
        float v;
        int expected;
    } cases[] = {
        {-2.7f, -2}, {2.7f, 2}, {-0.5f, 0}, {0.99f, 0}, {-1.0f, -1}, {3.0f, 3},
        {nan_f, 0}, {1e10f, INT_MAX}, {-1e10f, INT_MIN}, {inf_f, INT_MAX}, {-inf_f, INT_MIN},
        {2147483520.0f, 2147483520},  // the largest float below 2^31 still fits
        {2147483648.0f, INT_MAX},     // 2^31 does not
        {-2147483648.0f, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_to_int(c.v), c.expected) << c.v;
}

// For -4 to 4 at t = 2, the unclamped result is -4 + 8 * 2 = 12, while the clamped one stops at 4.
TEST(MathfInterpolation, LerpClampsAndLerpUnclampedDoesNot) {
    const struct {
        float a, b, t, clamped, unclamped;
    } cases[] = {
        {0, 10, 0.5f, 5, 5}, {0, 10, 1.5f, 10, 15}, {0, 10, -0.5f, 0, -5},
        {10, 0, 0.25f, 7.5f, 7.5f}, {-4, 4, 2, 4, 12},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.clamped) << c.a << ".." << c.b << " t " << c.t;
        EXPECT_FLOAT_EQ(lerp_unclamped(c.a, c.b, c.t), c.unclamped) << c.a << ".." << c.b << " t " << c.t;
    }
}

// The fraction is (v - a) / (b - a), which also works for a falling range: (2.5 - 10) / (0 - 10) =
// 0.75. Equal ends would divide by zero, so they give 0 whatever v is.
TEST(MathfInterpolation, InverseLerpIsClampedAndZeroForAnEmptyRange) {
    const struct {
        float a, b, v, expected;
    } cases[] = {
        {0, 10, 5, 0.5f}, {0, 10, 15, 1}, {0, 10, -5, 0}, {10, 0, 2.5f, 0.75f}, {3, 3, 3, 0}, {3, 3, 9, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(inverse_lerp(c.a, c.b, c.v), c.expected) << c.v;
}

TEST(MathfScalars, ClampMoveTowardsApproximatelyAndSign) {
    EXPECT_EQ(clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(clamp(7, 1, 6), 6);
    EXPECT_EQ(clamp(0, 1, 6), 1);
    EXPECT_EQ(clamp01(0.25f), 0.25f);

    EXPECT_EQ(move_towards(0, 10, 3), 3);
    // The step is a size without a sign; the direction comes from the target.
    EXPECT_EQ(move_towards(0, -10, 3), -3);
    EXPECT_EQ(move_towards(9, 10, 3), 10);  // never past the target
    EXPECT_EQ(move_towards(10, 10, 3), 10);

    EXPECT_TRUE(approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(approximately(1.0f, 1.0001f));
    EXPECT_TRUE(approximately(1e7f, 1e7f + 1.0f));  // relative above 1
    EXPECT_FALSE(approximately(0.0f, 1e-5f));

    EXPECT_EQ(sign(-0.1f), -1.0f);
    // Zero counts as positive, so callers can't use the result to detect it.
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(3.0f), 1.0f);
}

}  // namespace
}  // namespace engine
