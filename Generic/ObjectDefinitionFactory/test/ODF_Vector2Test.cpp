/*
 * Checks the arithmetic, default values and variant conversion of the double and integer planar
 * vectors against small worked examples, plus the quarter rotation of the double one.
 */
#include "CAVariant.h"
#include "ODF_Vector2D.h"
#include "ODF_Vector2I.h"

#include <gtest/gtest.h>

#include <string>

TEST(ODF_Vector2Test, OperationsOfThePlanarVectors)
{
    const ODF_Vector2D v(3.0, -2.0);
    EXPECT_EQ(v.Plus(1.0, 0.5), (ODF_Vector2D{4.0, -1.5}));
    EXPECT_EQ(v.Minus(1.0, 0.5), (ODF_Vector2D{2.0, -2.5}));
    EXPECT_EQ(v.Times(0.5), (ODF_Vector2D{1.5, -1.0}));
    EXPECT_EQ(v.Scale(-1, 2), (ODF_Vector2D{-3.0, -4.0}));
    EXPECT_EQ(v.Negate(), (ODF_Vector2D{-3.0, 2.0}));
    EXPECT_EQ(ODF_Vector2D(), (ODF_Vector2D{0.0, 0.0}));
    struct Case
    {
        int32_t code;
        ODF_Vector2D turned;
    };
    // Codes 2, 3 and 4 turn (x, y) into (-y, x), (-x, -y) and (y, -x), so (3, -2) becomes (2, 3)
    // for code 2. Code 1 and codes outside 1 to 4 leave the vector unchanged.
    const Case cases[] = {{1, {3.0, -2.0}}, {2, {2.0, 3.0}}, {3, {-3.0, 2.0}}, {4, {-2.0, -3.0}},
                          {0, {3.0, -2.0}}, {5, {3.0, -2.0}}, {-2, {3.0, -2.0}}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.code);
        EXPECT_EQ(ODF_Vector2D::RotateQuarter(v, each.code), each.turned);
    }
    std::string text;
    v.ToVariant().ToJSON(text);
    EXPECT_EQ(text, "[3,-2]");
    // The JSON text drops the fraction of whole numbers, so the kind is checked separately.
    EXPECT_EQ(v.ToVariant().At(0).GetKind(), VARIANT_FLOAT);
}

TEST(ODF_Vector2Test, OperationsOfTheIntegerVectors)
{
    const ODF_Vector2I v(12, 8);
    EXPECT_EQ(v.Plus(1, -1), (ODF_Vector2I{13, 7}));
    EXPECT_EQ(v.Minus(2, 3), (ODF_Vector2I{10, 5}));
    EXPECT_EQ(v.Negate(), (ODF_Vector2I{-12, -8}));
    EXPECT_EQ(ODF_Vector2I(), (ODF_Vector2I{0, 0}));
    const CAVariant pair = v.ToVariant();
    // Stops the test here on a wrong size, before the elements are read.
    ASSERT_EQ(pair.Size(), 2u);
    EXPECT_EQ(pair.At(0).GetKind(), VARIANT_INT);
    EXPECT_EQ(pair.At(1).GetInt(), 8);
}
