#include "ColumnVector.h"
#include "Matrix.h"

#include <gtest/gtest.h>

namespace
{
Matrix MatrixOf(int32_t rows, int32_t cols, std::initializer_list<double> values)
{
    Matrix matrix(rows, cols);
    int32_t i = 0;
    for (double value : values)
    {
        matrix.element(i / cols, i % cols) = value;
        ++i;
    }
    return matrix;
}
} // namespace

TEST(MatrixTest, AccessOutsideTheMatrixReadsZeroWithoutFailing)
{
    Matrix matrix(3, 3);
    matrix.element(5, 0) = 7.0;
    matrix.element(-1, 0) = 7.0;
    EXPECT_EQ(matrix.value(5, 0), 0.0);
    EXPECT_EQ(matrix.element(-1, 0), 0.0);
    EXPECT_FALSE(matrix.failed());
    EXPECT_EQ(matrix, Matrix(3, 3));
}

TEST(MatrixTest, MismatchedSizesFailAndLeaveTheTarget)
{
    Matrix target = MatrixOf(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix copy = target;
    target += Matrix(3, 2);
    EXPECT_TRUE(target.failed());
    EXPECT_EQ(target.value(1, 2), 6.0);
    EXPECT_TRUE((copy - Matrix(2, 2)).failed());
    EXPECT_FALSE(copy.failed());
}

TEST(MatrixTest, ColumnVectorArithmeticAndLength)
{
    const ColumnVector a(std::vector<double>{3.0, 4.0});
    const ColumnVector b(std::vector<double>{1.0, -1.0});
    EXPECT_EQ(a.size(), 2);
    EXPECT_DOUBLE_EQ(a.norm(), 5.0);
    EXPECT_EQ((a + b).at(0), 4.0);
    EXPECT_EQ((a - b).at(1), 5.0);
    EXPECT_EQ((a * 2.0).at(1), 8.0);
    EXPECT_EQ((a / 2.0).at(0), 1.5);
    EXPECT_TRUE((a + ColumnVector(3)).failed());
}

TEST(MatrixTest, GaussJordanSolvesAndInverts)
{
    Matrix a = MatrixOf(2, 2, {2, 0, 0, 4});
    Matrix b = MatrixOf(2, 1, {2, 4});
    ASSERT_TRUE(Matrix::gaussJordan(a, b, 1e-10));
    EXPECT_EQ(a, MatrixOf(2, 2, {0.5, 0, 0, 0.25}));
    EXPECT_EQ(b, MatrixOf(2, 1, {1, 1}));

    // A full pivot off the diagonal: the inverse comes back in the original column order.
    Matrix c = MatrixOf(2, 2, {1, 3, 2, 4});
    Matrix d = MatrixOf(2, 1, {5, 6});
    ASSERT_TRUE(Matrix::gaussJordan(c, d, 1e-10));
    EXPECT_NEAR(c.value(0, 0), -2.0, 1e-12);
    EXPECT_NEAR(c.value(0, 1), 1.5, 1e-12);
    EXPECT_NEAR(c.value(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(c.value(1, 1), -0.5, 1e-12);
    EXPECT_NEAR(d.value(0, 0), -1.0, 1e-12);
    EXPECT_NEAR(d.value(1, 0), 2.0, 1e-12);
}

TEST(MatrixTest, GaussJordanRefusesSingularAndMisshapenSystems)
{
    Matrix singular = MatrixOf(2, 2, {1, 2, 2, 4});
    Matrix b(2, 1);
    EXPECT_FALSE(Matrix::gaussJordan(singular, b, 1e-10));
    Matrix wide(2, 3);
    EXPECT_FALSE(Matrix::gaussJordan(wide, b, 1e-10));
    Matrix square = MatrixOf(2, 2, {1, 0, 0, 1});
    Matrix tall(3, 1);
    EXPECT_FALSE(Matrix::gaussJordan(square, tall, 1e-10));
    EXPECT_EQ(square, MatrixOf(2, 2, {1, 0, 0, 1}));
}
