/*
 * Checks keyframed curves, from construction to evaluation at a time. The builders (from_keys,
 * ease_in_out, linear and constant) all yield a Curve with a key list, and evaluate blends between
 * the two keys around t or holds an end value outside them. Expected values come from working the
 * cubic by hand, and slopes are measured numerically through the helper. Each test builds its own
 * curves, so nothing carries over between them.
 */
#include "engine/math/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// The slope by a central difference.
float slope(const Curve& c, float t, float h = 1e-3f) {
    // Both samples must stay within the keys, or the held end value flattens the result. At t =
    // 0.001 the default step reads times 0 and 0.002, just inside a curve that starts at 0. A much
    // smaller h would drown the difference in float rounding.
    return (c.evaluate(t + h) - c.evaluate(t - h)) / (2 * h);
}

TEST(CurveBasics, EmptyAndSingleKeyCurves) {
    EXPECT_EQ(Curve{}.evaluate(0), 0.0f);
    EXPECT_EQ(Curve{}.evaluate(5), 0.0f);
    // With one key there is no segment to shape, so its tangents of 1 must not tilt the result.
    const Curve one = Curve::from_keys({{2, 7, 1, 1}});
    for (const float t : {-10.0f, 2.0f, 10.0f}) EXPECT_EQ(one.evaluate(t), 7.0f) << t;
}

TEST(CurveBasics, HitsEachKeyAndHoldsTheEndValuesOutside) {
    // Key fields are time, value, in tangent, out tangent. The end tangents are non-zero so that
    // extending the curve past its ends would show up.
    const Curve c = Curve::from_keys({{0, 1, 0, 2}, {1, 3, -1, 0.5f}, {4, -2, 3, 3}, {5, 0, 0, 0}});
    for (const auto& k : c.keys) EXPECT_FLOAT_EQ(c.evaluate(k.time), k.value) << k.time;
    const struct {
        // NaN is expected to give the first key's value, 1, instead of spreading into the result.
        float t, expected;
    } outside[] = {{-1, 1}, {-1e9f, 1}, {5.001f, 0}, {1e9f, 0}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& o : outside) EXPECT_EQ(c.evaluate(o.t), o.expected) << o.t;
}

TEST(CurveBasics, FromKeysSortsByTime) {
    const Curve c = Curve::from_keys({{4, 3}, {0, 1}, {2, 5}});
    ASSERT_EQ(c.keys.size(), 3u);
    EXPECT_EQ(c.keys[0].time, 0.0f);
    EXPECT_EQ(c.keys[1].time, 2.0f);
    EXPECT_EQ(c.keys[2].time, 4.0f);
    EXPECT_EQ(c, Curve::from_keys({{0, 1}, {2, 5}, {4, 3}}));
    EXPECT_FLOAT_EQ(c.evaluate(2), 5.0f);
    EXPECT_NE(c, Curve::from_keys({{0, 1}, {2, 5}, {4, 3.5f}}));
}

TEST(CurveBasics, KeysSharingATimeMakeAJump) {
    // Sorting has to keep the given order of the two keys at time 1: the first ends the left
    // segment and the second starts the right one. Swapped, the curve would head for 5 before the
    // jump.
    const Curve c = Curve::from_keys({{0, 0}, {1, 1}, {1, 5}, {2, 5}});
    EXPECT_LT(c.evaluate(0.999f), 1.0f);
    EXPECT_EQ(c.evaluate(1), 5.0f);
    EXPECT_EQ(c.evaluate(1.5f), 5.0f);
    // Two keys at one time: the earlier value before, the later from then on.
    const Curve step = Curve::ease_in_out(3, 1, 3, 2);
    EXPECT_EQ(step.evaluate(2.9f), 1.0f);
    EXPECT_EQ(step.evaluate(3), 2.0f);
    EXPECT_EQ(step.evaluate(4), 2.0f);
}

TEST(CurveHermite, UsesTheLeftOutTangentAndTheRightInTangent) {
    // The unused tangents are wild; only out of the left key and in of the right key count.
    const Curve c = Curve::from_keys({{0, 0, 99, 0}, {1, 1, 2, -99}});
    // h01(0.5) + h11(0.5) * 2 = 0.5 - 0.25.
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 0.25f);
    EXPECT_NEAR(slope(c, 1e-3f), 0.0f, 1e-2f);
    EXPECT_NEAR(slope(c, 1 - 1e-3f), 2.0f, 1e-2f);
}

TEST(CurveHermite, TangentsAreSlopesPerUnitOfTime) {
    // The same shape stretched over ten times the time needs a tenth of the slope.
    const Curve unit = Curve::from_keys({{0, 0, 0, 3}, {1, 1, -1, 0}});
    const Curve stretched = Curve::from_keys({{0, 0, 0, 0.3f}, {10, 1, -0.1f, 0}});
    // s * 10 on the long curve and s on the short one are the same fraction of the way, so the
    // values must agree.
    for (const float s : {0.1f, 0.25f, 0.5f, 0.8f})
        EXPECT_NEAR(stretched.evaluate(s * 10), unit.evaluate(s), 1e-6f) << s;
    EXPECT_NEAR(slope(stretched, 0.01f, 0.01f), 0.3f, 1e-2f);
}

TEST(CurveEaseInOut, IsSymmetricAndFlatAtBothEnds) {
    const Curve c = Curve::ease_in_out(0, 0, 8, 1);
    EXPECT_EQ(c.evaluate(0), 0.0f);
    EXPECT_EQ(c.evaluate(8), 1.0f);
    EXPECT_EQ(c.evaluate(-3), 0.0f);
    EXPECT_EQ(c.evaluate(20), 1.0f);
    EXPECT_FLOAT_EQ(c.evaluate(4), 0.5f);
    EXPECT_FLOAT_EQ(c.evaluate(2), 0.15625f);  // 3s^2 - 2s^3 at s = 1/4
    // 3s^2 - 2s^3 is symmetric about its midpoint, so values equally far from the two ends add up
    // to 1.
    for (const float t : {0.5f, 1.0f, 2.5f, 3.9f})
        EXPECT_FLOAT_EQ(c.evaluate(t) + c.evaluate(8 - t), 1.0f) << t;
    EXPECT_NEAR(slope(c, 1e-3f), 0.0f, 1e-3f);
    EXPECT_NEAR(slope(c, 8 - 1e-3f), 0.0f, 1e-3f);
    // The derivative 6s(1 - s) is 1.5 at s = 1/2, and dividing by the 8 units of time gives
    // 0.1875.
    EXPECT_NEAR(slope(c, 4), 1.5f / 8, 1e-4f);  // steepest in the middle
    float previous = 0;
    for (float t = 0.1f; t <= 8; t += 0.1f) {
        // Strictly greater, so a flat stretch fails as well as a dip. The loop starts after 0
        // because previous already holds the value there.
        EXPECT_GT(c.evaluate(t), previous) << t;
        previous = c.evaluate(t);
    }
}

TEST(CurveEaseInOut, OffsetRangesAndFallingValues) {
    const Curve boost = Curve::ease_in_out(0, 0.1f, 50, 0.2f);
    EXPECT_FLOAT_EQ(boost.evaluate(0), 0.1f);
    EXPECT_FLOAT_EQ(boost.evaluate(25), 0.15f);
    EXPECT_FLOAT_EQ(boost.evaluate(50), 0.2f);
    EXPECT_FLOAT_EQ(boost.evaluate(80), 0.2f);
    const Curve falling = Curve::ease_in_out(-2, 4, 2, -4);
    EXPECT_FLOAT_EQ(falling.evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(falling.evaluate(-3), 4.0f);
    EXPECT_EQ(Curve::ease_in_out(8, 1, 0, 0), Curve::ease_in_out(0, 0, 8, 1));  // given either way round
}

TEST(CurveLinear, IsAStraightLine) {
    const struct {
        float t0, v0, t1, v1;
    } cases[] = {{0, 0, 8, 1}, {-2, 5, 3, -5}, {1, 1, 1001, 3}, {10, 2, 0, 7}};
    for (const auto& c : cases) {
        const Curve line = Curve::linear(c.t0, c.v0, c.t1, c.v1);
        for (const float s : {0.0f, 0.125f, 0.3f, 0.5f, 0.75f, 0.9f, 1.0f}) {
            // Walks from the first given point to the second, so the expected value also holds for
            // the last case, whose times run backwards: s = 0.5 is t = 5 and value 4.5.
            const float t = c.t0 + (c.t1 - c.t0) * s;
            EXPECT_FLOAT_EQ(line.evaluate(t), c.v0 + (c.v1 - c.v0) * s)
                << c.t0 << ".." << c.t1 << " at " << t;
        }
    }
    EXPECT_EQ(Curve::linear(2, 1, 2, 3).keys[0].out_tangent, 0.0f);  // no time between: flat, not infinite
}

TEST(CurveConstant, HoldsItsValueEverywhere) {
    const Curve c = Curve::constant(0, 1, 0.75f);
    for (const float t : {-1.0f, 0.0f, 0.3f, 1.0f, 9.0f}) EXPECT_EQ(c.evaluate(t), 0.75f) << t;
    ASSERT_EQ(c.keys.size(), 2u);
    // Both tangents must be zero too, or the cubic would bulge between two equal values.
    EXPECT_EQ(c.keys[0], (Keyframe{0, 0.75f, 0, 0}));
    EXPECT_EQ(c.keys[1], (Keyframe{1, 0.75f, 0, 0}));
}

}  // namespace
}  // namespace engine
