/*
 * Tests the seeded generator in two ways: that its sequence is reproducible, and that its draws
 * are in range and evenly spread. Each draw advances the generator's state, so results depend on
 * the seed and on every draw before it. The statistical tests use fixed seeds, so they give the
 * same outcome on each run, with tolerances wide enough for ordinary sampling noise. One test
 * works on the shared default generator and seeds it before use; the others own theirs.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace engine {
namespace {

// A mixed run of every kind of draw, so a change to any mapping shows.
std::vector<float> draws(Random& r) {
    // The order of draws is part of the result. Each one has its own statement, since C++ leaves
    // the order of evaluating function arguments open. A run yields 50 * 8 = 400 floats.
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(r.value());
        out.push_back(r.range(-3.0f, 8.0f));
        // Integer arguments select the int overload, which excludes 7; the float overload is the
        // draw before it.
        out.push_back(static_cast<float>(r.range(1, 7)));
        const Vec3 p = r.inside_unit_sphere();
        out.insert(out.end(), {p.x, p.y, p.z});
        const Vec2 q = r.inside_unit_circle();
        out.insert(out.end(), {q.x, q.y});
    }
    return out;
}

TEST(RandomSequence, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    const auto from_a = draws(a);
    EXPECT_EQ(from_a, draws(b));
    EXPECT_NE(from_a, draws(c));
    // The first run has moved the state on, so the generator must be put back to its seed before
    // it can repeat itself.
    a.reseed(42);
    EXPECT_EQ(draws(a), from_a);
    Random d;
    Random e(Random::default_seed);
    EXPECT_EQ(draws(d), draws(e));
}

TEST(RandomSequence, IsPinnedAcrossMachinesAndLibraries) {
    // Seeded runs are replayed elsewhere; these values must never change.
    Random r(12345);
    // Compared exactly and in sequence: adding, removing or reordering a draw here changes every
    // value after it.
    EXPECT_EQ(r.value(), 0.357629746f);
    EXPECT_EQ(r.value(), 0.40044263f);
    EXPECT_EQ(r.range(1, 7), 4);
    EXPECT_EQ(r.range(0, 100), 54);
    EXPECT_EQ(r.range(-1.0f, 1.0f), 0.148902655f);
}

TEST(RandomSequence, TheDefaultGeneratorFollowsItsSeed) {
    // Other code in the process may have drawn from the shared generator already, so it is seeded
    // before each use.
    seed_default_random(7);
    Random expected(7);
    EXPECT_EQ(draws(default_random()), draws(expected));
    seed_default_random(7);
    const float first = default_random().value();
    seed_default_random(7);
    EXPECT_EQ(default_random().value(), first);
    // Both calls must return the same object; a copy would lose the seed and the progress made.
    EXPECT_EQ(&default_random(), &default_random());
}

TEST(RandomValue, CoversZeroToOneEvenly) {
    Random r(1);
    float lo = 1, hi = 0;
    double sum = 0;
    constexpr int n = 200000;
    int below_quarter = 0;
    for (int i = 0; i < n; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        below_quarter += v < 0.25f;
    }
    // Among 200000 even draws about 20 fall below 1e-4, so missing that end altogether would point
    // to a gap.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    EXPECT_NEAR(below_quarter / double(n), 0.25, 0.005);
}

TEST(RandomIntRange, ExcludesTheUpperBoundAndHitsEveryValue) {
    const struct {
        int min, max;
    } cases[] = {{0, 2}, {1, 7}, {-3, 3}, {5, 6}, {-10, -7}};
    Random r(3);
    for (const auto& c : cases) {
        std::set<int> seen;
        // 2000 draws make it practically certain that each value of the widest range here, six
        // values, turns up at least once.
        for (int i = 0; i < 2000; ++i) {
            const int v = r.range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << c.min << ".." << c.max;
    }
}

TEST(RandomIntRange, IsEvenOverASmallRange) {
    Random r(9);
    int counts[6] = {};
    constexpr int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[r.range(0, 6)];
    // Each value is expected 10000 times, give or take 500. The standard deviation is about 91, so
    // the margin is over five of them.
    for (const int c : counts) EXPECT_NEAR(c, n / 6, n / 6 / 20);
}

TEST(RandomIntRange, AnEmptyRangeGivesMinAndTheWidestRangeWorks) {
    Random r(5);
    EXPECT_EQ(r.range(5, 5), 5);
    // A reversed range counts as empty and gives min; the bounds are not swapped, unlike in the
    // float overload.
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        // The width is 2^32 - 1, which overflows int, so it must be computed in an unsigned or
        // wider type.
        const int v = r.range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(RandomFloatRange, StaysWithinBothBoundsInEitherOrder) {
    const struct {
        float min, max;
    } cases[] = {{0.7f, 0.85f}, {-1, 1}, {1, -1}, {3, 3}, {-1e30f, 1e30f}, {-3.4e38f, 3.4e38f}};
    Random r(11);
    for (const auto& c : cases) {
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        // Starts crossed over, so the first draw replaces both.
        float seen_lo = hi, seen_hi = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = r.range(c.min, c.max);
            // The width of the last case, 6.8e38, is beyond the largest float, so a plain max -
            // min would become infinite and spoil the result.
            ASSERT_TRUE(std::isfinite(v)) << c.min << ".." << c.max;
            ASSERT_GE(v, lo) << c.min << ".." << c.max;
            ASSERT_LE(v, hi) << c.min << ".." << c.max;
            seen_lo = std::min(seen_lo, v);
            seen_hi = std::max(seen_hi, v);
        }
        // Spread over the whole range, not bunched at one end.
        EXPECT_LE(seen_lo, lo + (hi - lo) * 0.01f) << c.min << ".." << c.max;
        EXPECT_GE(seen_hi, hi - (hi - lo) * 0.01f) << c.min << ".." << c.max;
    }
}

TEST(RandomInsideUnit, PointsFillTheSphereAndTheDisc) {
    Random r(17);
    constexpr int n = 20000;
    Vec3 sum3{};
    int sphere_inner = 0;
    std::set<int> octants;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = r.inside_unit_sphere();
        ASSERT_LE(length(p), 1.0f);
        sum3 += p;
        sphere_inner += length(p) < 0.5f;
        // Each negative coordinate sets one bit, giving an octant number from 0 to 7.
        octants.insert((p.x < 0) + 2 * (p.y < 0) + 4 * (p.z < 0));
    }
    EXPECT_EQ(octants.size(), 8u);
    // The points must balance around the centre, so their average is close to zero.
    EXPECT_LT(length(sum3 / n), 0.02f);
    // Uniform by volume: an eighth of the points lie within half the radius.
    EXPECT_NEAR(sphere_inner / double(n), 0.125, 0.01);

    Vec2 sum2{};
    int disc_inner = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 p = r.inside_unit_circle();
        ASSERT_LE(length(p), 1.0f);
        sum2 += p;
        disc_inner += length(p) < 0.5f;
    }
    EXPECT_LT(length(sum2 / n), 0.02f);
    // Uniform by area: half the radius encloses (1/2)^2 = 0.25 of the disc. Picking the radius
    // evenly would put half the points there.
    EXPECT_NEAR(disc_inner / double(n), 0.25, 0.015);
}

}  // namespace
}  // namespace engine
