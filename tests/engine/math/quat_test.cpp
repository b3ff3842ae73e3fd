#include "engine/math/quat.h"

#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    if (distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

// Angles compared the short way round, so 359.9999 matches 0.
::testing::AssertionResult same_angles(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    const float dx = delta_angle(actual.x, expected.x), dy = delta_angle(actual.y, expected.y),
                dz = delta_angle(actual.z, expected.z);
    if (std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance && std::fabs(dz) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "angles (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") are not (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

void expect_in_turn(Vec3 angles) {
    for (const float a : {angles.x, angles.y, angles.z}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
}

TEST(QuatAxes, PositiveAnglesTurnClockwiseSeenFromTheAxisEnd) {
    const struct {
        float degrees;
        Vec3 axis, v, expected;
    } cases[] = {
        {90, Vec3::up(), Vec3::forward(), Vec3::right()},
        {90, Vec3::up(), Vec3::right(), Vec3::back()},
        {-90, Vec3::up(), Vec3::forward(), Vec3::left()},
        {90, Vec3::right(), Vec3::up(), Vec3::forward()},
        {90, Vec3::right(), Vec3::forward(), Vec3::down()},
        {90, Vec3::forward(), Vec3::right(), Vec3::up()},
        {90, Vec3::forward(), Vec3::up(), Vec3::left()},
        {180, Vec3::up(), Vec3::forward(), Vec3::back()},
        {90, Vec3{0, 5, 0}, Vec3::forward(), Vec3::right()},  // the axis need not be of unit length
        {90, Vec3::zero(), Vec3::forward(), Vec3::forward()},  // no axis, no turn
    };
    for (const auto& c : cases)
        EXPECT_TRUE(near(angle_axis(c.degrees, c.axis) * c.v, c.expected)) << c.degrees << " degrees";
}

TEST(QuatAxes, EulerAnglesTurnAboutTheMatchingAxes) {
    EXPECT_TRUE(near(from_euler({0, 90, 0}) * Vec3::forward(), Vec3::right()));
    EXPECT_TRUE(near(from_euler({90, 0, 0}) * Vec3::up(), Vec3::forward()));
    EXPECT_TRUE(near(from_euler({0, 0, 90}) * Vec3::right(), Vec3::up()));
}

TEST(QuatEuler, ComposesZThenXThenY) {
    // Each case comes out differently in any other order.
    const struct {
        Vec3 euler, v, expected;
    } cases[] = {
        {{90, 90, 0}, Vec3::forward(), Vec3::down()},  // x first takes forward down; y leaves it
        {{90, 0, 90}, Vec3::right(), Vec3::forward()},  // z takes right up, then x takes up forward
        {{0, 90, 90}, Vec3::right(), Vec3::up()},       // z takes right up; y leaves it
        {{0, 90, 90}, Vec3::up(), Vec3::forward()},     // z takes up left, then y takes left forward
    };
    for (const auto& c : cases) EXPECT_TRUE(near(from_euler(c.euler) * c.v, c.expected));

    const Vec3 e{25, -40, 70};
    const Quat composed =
        angle_axis(e.y, Vec3::up()) * angle_axis(e.x, Vec3::right()) * angle_axis(e.z, Vec3::forward());
    for (const Vec3 v : {Vec3::right(), Vec3::up(), Vec3::forward()})
        EXPECT_TRUE(near(from_euler(e) * v, composed * v));
}

TEST(QuatEuler, ReadsBackEachAngleInZeroTo360) {
    const struct {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, -75}, {0, 0, 285}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 450, 0}, {0, 90, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 200, -170}, {350, 200, 190}},
        {{370, -340, 725}, {10, 20, 5}},
        {{0, 0, 360}, {0, 0, 0}},
        {{180, 0, 0}, {0, 180, 180}},   // pitch past the vertical reads as yaw and roll of a half turn
        {{100, 0, 0}, {80, 180, 180}},
        {{90, 30, 0}, {90, 30, 0}},     // gimbal lock: yaw carries the whole turn
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 out = to_euler(from_euler(c.in));
        EXPECT_TRUE(same_angles(out, c.out)) << "from (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
        expect_in_turn(out);
        // Whatever the angles, they are the same rotation.
        EXPECT_LT(angle_between(from_euler(out), from_euler(c.in)), 1e-2f);
    }
}

TEST(QuatEuler, NoRotationReadsBackExactlyZero) {
    EXPECT_EQ(to_euler(Quat::identity()), Vec3::zero());
    EXPECT_EQ(to_euler(from_euler({0, 0, 0})), Vec3::zero());
    EXPECT_EQ(to_euler(from_euler({0, 360, 0})), Vec3::zero());
    EXPECT_EQ(to_euler(Quat{0, 0, 0, -1}), Vec3::zero());  // -identity is the same rotation
}

TEST(QuatEuler, ToEulerNormalizesItsInput) {
    const Quat q = from_euler({15, 60, 45});
    EXPECT_TRUE(same_angles(to_euler(Quat{q.x * 3, q.y * 3, q.z * 3, q.w * 3}), {15, 60, 45}));
}

TEST(QuatProducts, InverseUndoesAndCompositionAppliesRightFirst) {
    const Quat q = from_euler({20, 130, -35});
    const Vec3 v{1, -2, 3};
    EXPECT_TRUE(near(inverse(q) * (q * v), v, 1e-5f));
    EXPECT_TRUE(near((q * inverse(q)) * v, v, 1e-5f));
    const Quat a = angle_axis(90, Vec3::up()), b = angle_axis(90, Vec3::right());
    // b first: up -> forward, then a: forward -> right.
    EXPECT_TRUE(near((a * b) * Vec3::up(), Vec3::right()));
    EXPECT_TRUE(near((a * b) * Vec3::up(), a * (b * Vec3::up())));
    EXPECT_EQ(normalized(Quat{0, 0, 0, 0}), Quat::identity());
    EXPECT_FLOAT_EQ(dot(normalized(Quat{1, 2, 3, 4}), normalized(Quat{1, 2, 3, 4})), 1.0f);
}

TEST(QuatLookRotation, TurnsForwardOntoTheDirectionKeepingUpUp) {
    const struct {
        Vec3 forward, up, expect_forward, expect_up;
    } cases[] = {
        {Vec3::forward(), Vec3::up(), Vec3::forward(), Vec3::up()},
        {Vec3::right(), Vec3::up(), Vec3::right(), Vec3::up()},
        {Vec3::back(), Vec3::up(), Vec3::back(), Vec3::up()},
        {{3, 0, 3}, Vec3::up(), normalized(Vec3{1, 0, 1}), Vec3::up()},
        {Vec3::forward(), Vec3::right(), Vec3::forward(), Vec3::right()},   // rolled onto its side
        {Vec3::forward(), {0, 1, 1}, Vec3::forward(), Vec3::up()},          // up made square to forward
        {{0, 1, 1}, Vec3::up(), normalized(Vec3{0, 1, 1}), normalized(Vec3{0, 1, -1})},
    };
    for (const auto& c : cases) {
        const Quat q = look_rotation(c.forward, c.up);
        EXPECT_TRUE(near(q * Vec3::forward(), c.expect_forward));
        EXPECT_TRUE(near(q * Vec3::up(), c.expect_up));
    }
    EXPECT_EQ(look_rotation(Vec3::zero()), Quat::identity());
    // Looking straight along up has no square up: forward still goes where asked.
    EXPECT_TRUE(near(look_rotation(Vec3::up()) * Vec3::forward(), Vec3::up()));
    EXPECT_TRUE(near(look_rotation(Vec3::down()) * Vec3::forward(), Vec3::down()));
}

TEST(QuatFromTo, TakesOneDirectionOntoAnother) {
    const struct {
        Vec3 from, to;
    } cases[] = {
        {Vec3::forward(), Vec3::right()}, {Vec3::forward(), Vec3::back()}, {Vec3::right(), Vec3::left()},
        {Vec3::up(), Vec3::down()},       {{1, 2, 3}, {-3, 0.5f, 2}},      {Vec3::up(), Vec3::up()},
    };
    for (const auto& c : cases) {
        const Quat q = from_to_rotation(c.from, c.to);
        EXPECT_TRUE(near(q * normalized(c.from), normalized(c.to)));
        EXPECT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-6f);
    }
    // The shortest turn: at right angles it is a quarter turn.
    EXPECT_NEAR(angle_between(Quat::identity(), from_to_rotation(Vec3::forward(), Vec3::up())), 90.0f, 1e-3f);
    EXPECT_EQ(from_to_rotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(QuatSlerp, InterpolatesTheShortWayWithTClamped) {
    const Quat a = Quat::identity(), b = angle_axis(90, Vec3::up());
    const struct {
        float t, degrees;
    } cases[] = {{0, 0}, {0.5f, 45}, {1, 90}, {0.25f, 22.5f}, {2, 90}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(angle_between(slerp(a, b, c.t), angle_axis(c.degrees, Vec3::up())), 0.0f, 1e-3f) << c.t;
    // -b is the same rotation; the path must not go the long way round through 225 degrees.
    const Quat minus_b{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(angle_between(slerp(a, minus_b, 0.5f), angle_axis(45, Vec3::up())), 0.0f, 1e-3f);
    // Nearly equal rotations take the plain-interpolation path.
    const Quat c = angle_axis(0.01f, Vec3::up());
    EXPECT_NEAR(angle_between(slerp(a, c, 0.5f), angle_axis(0.005f, Vec3::up())), 0.0f, 1e-3f);
}

TEST(QuatAngleBetween, IsTheRelativeTurnFromZeroTo180) {
    const Quat a = angle_axis(30, Vec3::up());
    const struct {
        Quat b;
        float expected;
    } cases[] = {
        {Quat::identity(), 30},
        {angle_axis(30, Vec3::up()), 0},
        {Quat{-a.x, -a.y, -a.z, -a.w}, 0},
        {angle_axis(300, Vec3::up()), 90},  // 270 one way is 90 the other
        {angle_axis(210, Vec3::up()), 180},
        {angle_axis(30.001f, Vec3::up()), 0.001f},  // small angles keep their precision
    };
    for (const auto& c : cases) EXPECT_NEAR(angle_between(a, c.b), c.expected, 2e-4f) << c.expected;
}

}  // namespace
}  // namespace engine
