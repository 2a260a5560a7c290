#include "Angles.h"
#include "HomogeneousTransform.h"
#include "Vector3.h"
#include "Vector4.h"

#include <gtest/gtest.h>

namespace
{
constexpr double pi = 3.141592653589793;

void ExpectPoint(const Vector4& v, double x, double y, double z, double w = 1.0)
{
    EXPECT_NEAR(v.X, x, 1e-12);
    EXPECT_NEAR(v.Y, y, 1e-12);
    EXPECT_NEAR(v.Z, z, 1e-12);
    EXPECT_EQ(v.W, w);
}
} // namespace

TEST(AnglesTest, DegreesAndRadiansDivideBeforeTheyMultiply)
{
    EXPECT_EQ(DegToRad(180.0), pi);
    EXPECT_EQ(RadToDeg(pi), 180.0);
    // Values whose last bit shows the order: x / 180 x pi and x x 180 / pi.
    EXPECT_EQ(DegToRad(7.03), 0x1.f690c23aea267p-4);
    EXPECT_EQ(RadToDeg(1.073), 0x1.ebd3b464cd4fdp+5);
}

TEST(Vector4Test, ArithmeticWorksOnThreeValuesAndGivesAPoint)
{
    const Vector4 a(1, 2, 3, 5);
    const Vector4 b(4, -1, 0.5, 7);
    ExpectPoint(Vector4(), 0, 0, 0);
    ExpectPoint(Vector4(1, 2, 3), 1, 2, 3);
    ExpectPoint(a + b, 5, 1, 3.5);
    ExpectPoint(a - b, -3, 3, 2.5);
    ExpectPoint(-a, -1, -2, -3);
    ExpectPoint(a * b, 4, -2, 1.5);
    ExpectPoint(a * 2.0, 2, 4, 6);
    ExpectPoint(2.0 * a, 2, 4, 6);
    ExpectPoint(a.scaled(2.0), 2, 4, 6, 10);
    EXPECT_EQ(a.dot(b), 3.5);
    EXPECT_EQ(Vector4(2, 3, 6, 9).length(), 7.0);
    EXPECT_EQ(Vector4(2, 4, 6, 2).ToPoint(), Vector3(1, 2, 3));
}

TEST(HomogeneousTransformTest, TheReadyTransformsMovePoints)
{
    ExpectPoint(HomogeneousTransform().TransformPoint(Vector4(1, 2, 3)), 1, 2, 3);
    ExpectPoint(HomogeneousTransform::rotationZ(pi / 2).TransformPoint(Vector4(1, 0, 0, 1)), 0, 1, 0);
    ExpectPoint(HomogeneousTransform::scaling(2, 3, 4).TransformPoint(Vector4(1, 1, 1)), 2, 3, 4);
    ExpectPoint(HomogeneousTransform::translation(Vector3(1, 2, 3)).TransformPoint(Vector4(1, 1, 1)), 2, 3, 4);
    // The translation counts W times; the result has W 1 whatever W the point had.
    ExpectPoint(HomogeneousTransform::translation(Vector3(1, 2, 3)).TransformPoint(Vector4(1, 1, 1, 2)), 3, 5, 7);
    // A direction (W 0) is turned but not moved.
    ExpectPoint(HomogeneousTransform::translation(Vector3(1, 2, 3)).TransformPoint(Vector4(1, 1, 1, 0)), 1, 1, 1);
}

TEST(HomogeneousTransformTest, ComposeAppliesTheOtherTransformFirst)
{
    const HomogeneousTransform move = HomogeneousTransform::translation(Vector3(10, 0, 0));
    const HomogeneousTransform turn = HomogeneousTransform::rotationZ(pi / 2);
    const Vector4 point(1, 0, 5);
    // Turned first, then moved.
    ExpectPoint(move.compose(turn).TransformPoint(point), 10, 1, 5);
    // Moved first, then turned.
    ExpectPoint(turn.compose(move).TransformPoint(point), 0, 11, 5);
    // Every column of a composition is a transformed point, so each has W 1.
    const HomogeneousTransform both = move.compose(turn);
    ExpectPoint(both.c0, 0, 1, 0);
    ExpectPoint(both.c3, 10, 0, 0);
}
