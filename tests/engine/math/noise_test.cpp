/*
 * Checks the two-dimensional noise for range, spread, smoothness, repetition and fixed output.
 * Large grids of samples cover the statistical properties, and a few exact points cover lattice
 * values, pinned results and non-finite input. The function is called with coordinates alone and
 * no seed, so the same point must give the same value in any test order.
 */
#include "engine/math/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(PerlinNoise, StaysInZeroToOneAndUsesMostOfIt) {
    float lo = 1, hi = 0;
    double sum = 0, sum_sq = 0;
    int n = 0;
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 400; ++j) {
            // Fractional steps move the samples through many positions inside the cells; a step of
            // 1 from these whole starts would meet lattice points alone, where the noise is 0.5.
            const float v = perlin_noise(-60.0f + 0.31f * i, -45.0f + 0.27f * j);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            // Mean of squares less the square of the mean is the variance. Doubles keep rounding
            // small over 160000 samples.
            sum_sq += double(v) * v;
            ++n;
        }
    }
    EXPECT_LT(lo, 0.15f);
    EXPECT_GT(hi, 0.85f);
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.5, 0.02);
    EXPECT_GT(std::sqrt(sum_sq / n - mean * mean), 0.08);  // it actually varies
}

// In gradient noise a corner contributes its gradient times the distance to it, which is zero at
// the corner itself, leaving the midpoint.
TEST(PerlinNoise, IsOneHalfAtLatticePoints) {
    const float points[][2] = {{0, 0}, {1, 0}, {3, 4}, {-1, -1}, {-17, 250}, {255, 256}, {1e6f, -3e5f}};
    for (const auto& p : points) EXPECT_FLOAT_EQ(perlin_noise(p[0], p[1]), 0.5f) << p[0] << ", " << p[1];
}

TEST(PerlinNoise, SmallStepsMakeSmallChanges) {
    // Including steps across cell edges, where a wrong fade or corner shows as a jump.
    constexpr float step = 1e-3f;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            const float x = -10.0f + 0.1f * i, y = -10.0f + 0.1f * j;
            const float v = perlin_noise(x, y);
            // A change of 0.005 over a step of 0.001 allows a slope of up to 5 per unit.
            EXPECT_LT(std::fabs(perlin_noise(x + step, y) - v), 0.005f) << x << ", " << y;
            EXPECT_LT(std::fabs(perlin_noise(x, y + step) - v), 0.005f) << x << ", " << y;
        }
    }
    for (const float edge : {-3.0f, 0.0f, 1.0f, 7.0f}) {
        EXPECT_NEAR(perlin_noise(edge - 1e-4f, 0.37f), perlin_noise(edge + 1e-4f, 0.37f), 1e-3f) << edge;
        EXPECT_NEAR(perlin_noise(0.37f, edge - 1e-4f), perlin_noise(0.37f, edge + 1e-4f), 1e-3f) << edge;
    }
}

TEST(PerlinNoise, IsTheSameEverywhereAndRepeatsEvery256) {
    // Pinned values: the noise must not change between builds, machines or runs.
    const struct {
        float x, y, expected;
    } cases[] = {
        {0.5f, 0.5f, 0.25f},       {3.5f, 4.25f, 0.448242f}, {-1.3f, 7.9f, 0.475623f},
        {12.34f, -5.67f, 0.423476f}, {100.1f, 0.7f, 0.395541f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(perlin_noise(c.x, c.y), c.expected, 1e-5f) << c.x << ", " << c.y;
        // The tolerance is wider than above because adding 256 or subtracting 512 costs a float
        // some of its fraction bits.
        EXPECT_NEAR(perlin_noise(c.x + 256, c.y - 512), c.expected, 1e-4f) << c.x << ", " << c.y;
    }
    EXPECT_NE(perlin_noise(0.3f, 0.7f), perlin_noise(0.7f, 0.3f));
}

// Such a coordinate has no lattice cell, and converting it to an integer index would be undefined,
// so the midpoint stands in, whichever argument it is.
TEST(PerlinNoise, NonFiniteCoordinatesGiveOneHalf) {
    const float nan_f = std::numeric_limits<float>::quiet_NaN();
    const float inf_f = std::numeric_limits<float>::infinity();
    EXPECT_EQ(perlin_noise(nan_f, 0.3f), 0.5f);
    EXPECT_EQ(perlin_noise(0.3f, inf_f), 0.5f);
    EXPECT_EQ(perlin_noise(-inf_f, -inf_f), 0.5f);
}

}  // namespace
}  // namespace engine
