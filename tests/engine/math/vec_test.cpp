/*
 * Checks the vector helpers against values worked out by hand: the axis convention, lengths at
 * ordinary and extreme magnitudes, and both forms of interpolation.
 */
#include "engine/math/vec.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Vec3Axes, CrossProductsFollowTheLeftHandedAxes) {
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
    // Swapping the operands negates the result, so this is the first line's product with its sign
    // turned.
    EXPECT_EQ(cross(Vec3::up(), Vec3::right()), Vec3::back());
}

TEST(Vec3Lengths, LengthNormalizeAndDistance) {
    EXPECT_FLOAT_EQ(length(Vec3{2, 3, 6}), 7.0f);
    EXPECT_FLOAT_EQ(length(Vec2{3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(distance(Vec3{1, 1, 1}, Vec3{1, 4, 5}), 5.0f);
    EXPECT_EQ(normalized(Vec3::zero()), Vec3::zero());
    EXPECT_EQ(normalized(Vec2::zero()), Vec2::zero());
    // 1e-30 squared is 1e-60, which a float rounds to zero, so a plain sum of float squares would
    // make this look like the zero vector.
    EXPECT_FLOAT_EQ(length(normalized(Vec3{1e-30f, 0, 1e-30f})), 1.0f);  // tiny but not zero
    EXPECT_FLOAT_EQ(length(normalized(Vec3{3e38f, 3e38f, 0})), 1.0f);    // squares beyond float
    const Vec3 n = normalized(Vec3{0, 0, -5});
    EXPECT_EQ(n, Vec3::back());
}

TEST(Vec3Lerp, LerpClampsAndLerpUnclampedDoesNot) {
    const Vec3 a{0, 0, 0}, b{2, 4, -6};
    EXPECT_EQ(lerp(a, b, 0.5f), (Vec3{1, 2, -3}));
    EXPECT_EQ(lerp(a, b, 2.0f), b);
    EXPECT_EQ(lerp(a, b, -1.0f), a);
    EXPECT_EQ(lerp_unclamped(a, b, 2.0f), (Vec3{4, 8, -12}));
    EXPECT_EQ(lerp(Vec2{0, 0}, Vec2{2, 2}, 3.0f), (Vec2{2, 2}));
}

}  // namespace
}  // namespace engine
