/*
 * Pins down how Matrix and its ColumnVector kind behave on good and bad input, using small cases
 * that can be worked out by hand. An operation that cannot be done sets a failed flag on its
 * target or result instead of throwing, so the tests check the flag and the contents separately.
 * The flag stays set once raised and travels with copies taken from the matrix. gaussJordan and
 * solve answer with a bool instead, and gaussJordan overwrites its arguments with the inverse and
 * the solution. The static assertAllMatrices switch outlives a test, so the test that sets it has
 * to clear it.
 */
#include "ColumnVector.h"
#include "Matrix.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
Matrix MatrixOf(int32_t rows, int32_t cols, std::initializer_list<double> values)
{
    Matrix matrix(rows, cols);
    int32_t i = 0;
    for (double value : values)
    {
        // Values are given row by row: with 3 columns, the value at i = 4 goes to row 1, column 1.
        // Surplus values would land in a row outside the matrix, where element() drops them
        // without failing, so a list that is too long goes unnoticed here.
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
    // The same place was written with 7 just above and must still read 0, so a write outside may
    // not be remembered for the next access. The comparison with a fresh matrix below shows that
    // no cell inside was hit either.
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
    // The flag belongs to the difference that is returned, not to its operands, which is why copy
    // is still good afterwards.
    EXPECT_TRUE((copy - Matrix(2, 2)).failed());
    EXPECT_FALSE(copy.failed());
}

TEST(MatrixTest, ColumnVectorArithmeticAndLength)
{
    const ColumnVector a(std::vector<double>{3.0, 4.0});
    const ColumnVector b(std::vector<double>{1.0, -1.0});
    EXPECT_EQ(a.size(), 2);
    // The squares add up to 9 + 16 = 25, whose root is 5.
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
    // Both arguments are in and out: afterwards a holds its inverse and b the solution. The second
    // call must therefore start from new matrices.
    ASSERT_TRUE(Matrix::gaussJordan(a, b, 1e-10));
    EXPECT_EQ(a, MatrixOf(2, 2, {0.5, 0, 0, 0.25}));
    EXPECT_EQ(b, MatrixOf(2, 1, {1, 1}));

    // A full pivot off the diagonal: the inverse comes back in the original column order.
    Matrix c = MatrixOf(2, 2, {1, 3, 2, 4});
    Matrix d = MatrixOf(2, 1, {5, 6});
    ASSERT_TRUE(Matrix::gaussJordan(c, d, 1e-10));
    // The determinant is 1 x 4 - 3 x 2 = -2, so the inverse is {4, -3, -2, 1} divided by -2. The
    // solution follows from it: -2 x 5 + 1.5 x 6 = -1 and 1 x 5 - 0.5 x 6 = 2.
    EXPECT_NEAR(c.value(0, 0), -2.0, 1e-12);
    EXPECT_NEAR(c.value(0, 1), 1.5, 1e-12);
    EXPECT_NEAR(c.value(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(c.value(1, 1), -0.5, 1e-12);
    EXPECT_NEAR(d.value(0, 0), -1.0, 1e-12);
    EXPECT_NEAR(d.value(1, 0), 2.0, 1e-12);
}

TEST(MatrixTest, GaussJordanRefusesSingularAndMisshapenSystems)
{
    // The second row is twice the first, so nothing is left to pivot on after one elimination
    // step.
    Matrix singular = MatrixOf(2, 2, {1, 2, 2, 4});
    Matrix b(2, 1);
    EXPECT_FALSE(Matrix::gaussJordan(singular, b, 1e-10));
    Matrix wide(2, 3);
    EXPECT_FALSE(Matrix::gaussJordan(wide, b, 1e-10));
    Matrix square = MatrixOf(2, 2, {1, 0, 0, 1});
    Matrix tall(3, 1);
    EXPECT_FALSE(Matrix::gaussJordan(square, tall, 1e-10));
    // A system refused for its shape is turned down before any elimination, so the matrix is
    // unchanged. One found singular on the way is not restored.
    EXPECT_EQ(square, MatrixOf(2, 2, {1, 0, 0, 1}));
}

TEST(MatrixTest, ConstructorsGiveTheirSizesAndValues)
{
    // A negative row count becomes 0 while the column count is kept, giving a matrix of 0 x 3 with
    // no elements.
    const Matrix negative(-2, 3);
    EXPECT_EQ(negative.rows(), 0);
    EXPECT_EQ(negative.cols(), 3);
    EXPECT_EQ(negative.count(), 0);
    EXPECT_EQ(Matrix(2, 2, {1, 2, 3, 4}).value(1, 0), 3.0);
    const Matrix wrongLength(2, 2, {1, 2, 3});
    EXPECT_TRUE(wrongLength.failed());
    // A list of the wrong length is not used in part. The equality also shows that operator==
    // ignores the failed flag, so a test that cares about the flag must ask for it separately.
    EXPECT_EQ(wrongLength, Matrix(2, 2));
    EXPECT_EQ(Matrix::identity(3), Matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Matrix::diagonal({2, -1}), Matrix(2, 2, {2, 0, 0, -1}));
    EXPECT_EQ(Matrix().rows(), 0);
    EXPECT_EQ(Matrix().kind(), Matrix::GENERAL);

    const ColumnVector column(std::vector<double>{1, 2, 3});
    EXPECT_EQ(column.rows(), 3);
    EXPECT_EQ(column.cols(), 1);
    EXPECT_EQ(column.kind(), Matrix::COLUMN_VECTOR);
    // The default column vector has no column at all, yet its kind is already COLUMN_VECTOR. Code
    // that needs to know the kind cannot go by cols() == 1.
    EXPECT_EQ(ColumnVector().cols(), 0);
    EXPECT_EQ(ColumnVector().kind(), Matrix::COLUMN_VECTOR);
    EXPECT_TRUE(ColumnVector(2, {1, 2, 3}).failed());
    EXPECT_EQ(ColumnVector(2, {1, 2}).at(1), 2.0);

    // A column of a matrix, failed flag included; a column outside gives zeros and fails.
    Matrix source(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ColumnVector(source, 2), ColumnVector(std::vector<double>{3, 6}));
    EXPECT_FALSE(ColumnVector(source, 2).failed());
    EXPECT_TRUE(ColumnVector(source, 3).failed());
    // The sizes differ, so this only raises the flag on source. The column taken next inherits the
    // flag but still gets its real values, 1 and 4.
    source += Matrix(1, 1);
    EXPECT_TRUE(ColumnVector(source, 0).failed());
    EXPECT_EQ(ColumnVector(source, 0).at(1), 4.0);
}

TEST(MatrixTest, AFailedMatrixKeepsItsSizeWhileTheColumnVectorsOwnSizeChangesStillApply)
{
    Matrix target(2, 3, {1, 2, 3, 4, 5, 6});
    target.resize(3, 3);
    EXPECT_FALSE(target.failed());
    // A size change does not carry the old values over: the result equals a fresh matrix of the
    // new size.
    EXPECT_EQ(target, Matrix(3, 3));
    target.resize(1, 2, {7, 8});
    EXPECT_EQ(target, Matrix(1, 2, {7, 8}));
    target.assign(Matrix(2, 1, {9, 10}));
    EXPECT_EQ(target, Matrix(2, 1, {9, 10}));

    target += Matrix(3, 2);
    ASSERT_TRUE(target.failed());
    // None of the three calls has an operand problem of its own; they are ignored because the flag
    // is already set. Without that rule the 2 x 1 contents would be lost.
    target.resize(4, 4);
    target.resize(1, 1, {5});
    target.assign(Matrix(3, 3));
    EXPECT_EQ(target, Matrix(2, 1, {9, 10}));
    EXPECT_TRUE(target.failed());

    // A column vector keeps one column: a change to two fails and nothing later changes its size but
    // its own three size changes.
    ColumnVector column(std::vector<double>{1, 2, 3});
    column.resize(2, 2);
    EXPECT_TRUE(column.failed());
    EXPECT_EQ(column.rows(), 3);
    // One column would suit a column vector, but the failure just before blocks this general form.
    // The one-argument resize below belongs to ColumnVector and still works.
    column.resize(4, 1);
    EXPECT_EQ(column.rows(), 3);
    column.resize(4);
    EXPECT_EQ(column, ColumnVector(4));
    column.assign(2, {5, 6});
    EXPECT_EQ(column, ColumnVector(std::vector<double>{5, 6}));
    column.assign(3, {1, 2});
    // Two values for three rows are not copied in part: the vector takes the new size and equals a
    // fresh one.
    EXPECT_EQ(column, ColumnVector(3));
    column.assign(ColumnVector(std::vector<double>{7, 8}));
    EXPECT_EQ(column, ColumnVector(std::vector<double>{7, 8}));
    // The size changes that went through did not clear the flag, so the vector has new contents
    // and still counts as failed.
    EXPECT_TRUE(column.failed());
    EXPECT_EQ(column.kind(), Matrix::COLUMN_VECTOR);
}

TEST(MatrixTest, ElementWiseArithmetic)
{
    const Matrix a(2, 2, {1, 2, 3, 4});
    const Matrix b(2, 2, {4, 3, 2, 1});
    EXPECT_EQ(a + b, Matrix(2, 2, {5, 5, 5, 5}));
    EXPECT_EQ(a - b, Matrix(2, 2, {-3, -1, 1, 3}));
    EXPECT_EQ(-a, Matrix(2, 2, {-1, -2, -3, -4}));
    EXPECT_EQ(a * 2.0, Matrix(2, 2, {2, 4, 6, 8}));
    EXPECT_EQ(2.0 * a, Matrix(2, 2, {2, 4, 6, 8}));
    EXPECT_EQ(a / 4.0, Matrix(2, 2, {0.25, 0.5, 0.75, 1}));
    Matrix c = a;
    c -= b;
    c *= 3.0;
    c /= 2.0;
    // Element by element, a - b is {-3, -1, 1, 3}. Times 3 that is {-9, -3, 3, 9}, and half of it
    // is the expected matrix.
    EXPECT_EQ(c, Matrix(2, 2, {-4.5, -1.5, 1.5, 4.5}));
    EXPECT_NE(a, b);
    // The values and their order are the same, so it is the shape alone that makes these two
    // unequal.
    EXPECT_NE(Matrix(1, 4, {1, 2, 3, 4}), a);
    // A column vector's arithmetic keeps the column form.
    const ColumnVector v(std::vector<double>{1, 2});
    EXPECT_EQ((-v).kind(), Matrix::COLUMN_VECTOR);
    EXPECT_EQ((2.0 * v).at(1), 4.0);
}

TEST(MatrixTest, ProductSumsWithTheInnerIndexRising)
{
    const Matrix a(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix b(3, 4, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
    const Matrix product = a * b;
    // The first three columns of b form the identity and copy a. The last column is all ones and
    // gives the row sums, 1 + 2 + 3 = 6 and 4 + 5 + 6 = 15.
    EXPECT_EQ(product, Matrix(2, 4, {1, 2, 3, 6, 4, 5, 6, 15}));
    EXPECT_FALSE(product.failed());
    const Matrix mismatch = a * a;
    EXPECT_TRUE(mismatch.failed());
    // A refused product still has a size, so callers can read it without a check, but only the
    // flag tells that it holds no result.
    EXPECT_EQ(mismatch.rows(), 2);
    EXPECT_EQ(mismatch.cols(), 3);

    const ColumnVector column = a * ColumnVector(std::vector<double>{1, 1, 1});
    EXPECT_EQ(column.kind(), Matrix::COLUMN_VECTOR);
    EXPECT_EQ(column, ColumnVector(std::vector<double>{6, 15}));
    EXPECT_TRUE((a * ColumnVector(2)).failed());

    // The sum runs from k = 0 upwards: 1 + 1e16 - 1e16 is 0 in that order, 1 the other way.
    EXPECT_EQ((Matrix(1, 3, {1, 1e16, -1e16}) * Matrix(3, 1, {1, 1, 1})).value(0, 0), 0.0);
}

TEST(MatrixTest, DotAndNorms)
{
    // Storage order only: the shapes may differ as long as the counts agree.
    EXPECT_EQ(Matrix::dot(Matrix(2, 3, {1, 2, 3, 4, 5, 6}), Matrix(3, 2, {1, 1, 1, 1, 1, -1})), 9.0);
    // Four elements against three: the answer is a plain 0, which cannot be told from a true dot
    // product of 0.
    EXPECT_EQ(Matrix::dot(Matrix(2, 2, {1, 2, 3, 4}), Matrix(1, 3, {1, 1, 1})), 0.0);

    const Matrix m(2, 2, {3, -4, 0, 0});
    struct Case
    {
        const char* name;
        double value;
        double expected;
    };
    // The norms work on absolute values: 3 + 4 = 7, the root of 9 + 16 is 5, and for p = 3 it is
    // the cube root of 27 + 64 = 91. A p of 0 or less has no norm and gives 0, as does an empty
    // matrix.
    const Case cases[] = {
        {"L1", m.normL1(), 7.0},
        {"L2", m.norm(), 5.0},
        {"max", m.normMax(), 4.0},
        {"p = 1", m.normP(1.0), 7.0},
        {"p = 2", m.normP(2.0), 5.0},
        {"p = 3", m.normP(3.0), std::cbrt(91.0)},
        {"p = 0", m.normP(0.0), 0.0},
        {"p < 0", m.normP(-2.0), 0.0},
        {"max of nothing", Matrix().normMax(), 0.0},
        {"L2 of nothing", Matrix().norm(), 0.0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_NEAR(each.value, each.expected, 1e-12);
    }
}

TEST(MatrixTest, RowAndColumnOperations)
{
    const Matrix start(2, 3, {1, 2, 3, 4, 5, 6});
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, so an operation in the
        // table can reach nothing but the matrix it is handed.
        void (*operation)(Matrix&);
        std::vector<double> expected;
    };
    // For the scaled forms the first index is the target and the second the source. Column 0 plus
    // 2 x column 2 gives 1 + 2 x 3 = 7 and 4 + 2 x 6 = 16; row 1 minus 4 x row 0 gives 0, -3 and
    // -6.
    const Case cases[] = {
        {"add to column", [](Matrix& m) { m.addToColumn(1, Matrix(2, 1, {10, 20})); }, {1, 12, 3, 4, 25, 6}},
        {"add doubles to column", [](Matrix& m) { m.addToColumn(2, std::vector<double>{1, -1}); }, {1, 2, 4, 4, 5, 5}},
        {"set column", [](Matrix& m) { m.setColumn(0, Matrix(2, 1, {7, 8})); }, {7, 2, 3, 8, 5, 6}},
        {"set doubles to column", [](Matrix& m) { m.setColumn(0, std::vector<double>{7, 8}); }, {7, 2, 3, 8, 5, 6}},
        {"scale column", [](Matrix& m) { m.scaleColumn(1, -1); }, {1, -2, 3, 4, -5, 6}},
        {"add scaled column", [](Matrix& m) { m.addScaledColumn(0, 2, 2); }, {7, 2, 3, 16, 5, 6}},
        {"swap columns", [](Matrix& m) { m.swapColumns(0, 2); }, {3, 2, 1, 6, 5, 4}},
        {"add to row", [](Matrix& m) { m.addToRow(1, Matrix(1, 3, {1, 1, 1})); }, {1, 2, 3, 5, 6, 7}},
        {"add doubles to row", [](Matrix& m) { m.addToRow(0, std::vector<double>{1, 1, 1}); }, {2, 3, 4, 4, 5, 6}},
        {"set row", [](Matrix& m) { m.setRow(0, Matrix(1, 3, {9, 9, 9})); }, {9, 9, 9, 4, 5, 6}},
        {"set doubles to row", [](Matrix& m) { m.setRow(1, std::vector<double>{0, 0, 0}); }, {1, 2, 3, 0, 0, 0}},
        {"scale row", [](Matrix& m) { m.scaleRow(0, 2); }, {2, 4, 6, 4, 5, 6}},
        {"add scaled row", [](Matrix& m) { m.addScaledRow(1, 0, -4); }, {1, 2, 3, 0, -3, -6}},
        {"swap rows", [](Matrix& m) { m.swapRows(0, 1); }, {4, 5, 6, 1, 2, 3}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        Matrix m = start;
        each.operation(m);
        EXPECT_EQ(m, Matrix(2, 3, each.expected));
        EXPECT_FALSE(m.failed());
    }
    EXPECT_EQ(start.getColumn(1), (std::vector<double>{2, 5}));
    EXPECT_EQ(start.getRow(1), (std::vector<double>{4, 5, 6}));
}

TEST(MatrixTest, RowAndColumnOperationsOutsideOrOfTheWrongShapeFailAndChangeNothing)
{
    const Matrix start(2, 3, {1, 2, 3, 4, 5, 6});
    struct Case
    {
        const char* name;
        void (*operation)(Matrix&);
    };
    // A matrix operand must have the right shape and not just the right count: a 1 x 2 matrix
    // holds the two values a column needs and is still refused. This is stricter than dot, which
    // compares counts only.
    const Case cases[] = {
        {"column past the end", [](Matrix& m) { m.scaleColumn(3, 2); }},
        {"negative row", [](Matrix& m) { m.scaleRow(-1, 2); }},
        {"second column outside", [](Matrix& m) { m.addScaledColumn(0, 3, 1); }},
        {"second row outside", [](Matrix& m) { m.swapRows(0, 2); }},
        {"column operand as a row", [](Matrix& m) { m.addToColumn(0, Matrix(1, 2, {1, 1})); }},
        {"column operand too long", [](Matrix& m) { m.setColumn(0, Matrix(3, 1)); }},
        {"too few doubles for a column", [](Matrix& m) { m.setColumn(0, std::vector<double>{1}); }},
        {"too many doubles for a row", [](Matrix& m) { m.addToRow(0, std::vector<double>{1, 1, 1, 1}); }},
        {"row operand as a column", [](Matrix& m) { m.setRow(1, Matrix(3, 1, {1, 1, 1})); }},
        {"set a column outside", [](Matrix& m) { m.setColumn(-1, std::vector<double>{1, 1}); }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        Matrix m = start;
        each.operation(m);
        EXPECT_TRUE(m.failed());
        EXPECT_EQ(m, start);
    }
    Matrix m = start;
    // Reading a row or column outside gives an empty vector and leaves the flag alone, unlike the
    // changing operations above.
    EXPECT_TRUE(m.getColumn(3).empty());
    EXPECT_TRUE(m.getRow(-1).empty());
    EXPECT_FALSE(m.failed());
}

TEST(MatrixTest, AFailureWithAnAssertionFlagPanicsWithTheMatrixSource)
{
    PanicRecorder panics;
    Matrix quiet(2, 2);
    // This failure is silent because neither the matrix nor the static switch asks for a panic.
    quiet += Matrix(1, 1);
    EXPECT_TRUE(panics.Reports().empty());

    Matrix asserting(2, 2);
    asserting.setAssertOnError(true);
    const Matrix copy = asserting;
    EXPECT_TRUE(copy.assertOnError());
    asserting.scaleRow(5, 1.0);
    // The row exists, so a matrix that has already failed does not report again on a later good
    // call.
    asserting.scaleRow(0, 1.0);
    Matrix::assertAllMatrices = true;
    // A size change ignored on a failed matrix is no failure of its own.
    quiet.resize(3, 3);
    ColumnVector(2).resize(2, 2);
    // The switch is static and would make failures in later tests panic as well, so it is cleared
    // before the checks.
    Matrix::assertAllMatrices = false;

    const std::vector<PanicRecorder::Report> reports = panics.Reports();
    // One report comes from scaleRow(5, 1.0) through the matrix's own flag, the other from the
    // column vector's resize through the static switch. Both carry the same file, line and text,
    // so a report does not tell which operation failed.
    ASSERT_EQ(reports.size(), 2u);
    for (const PanicRecorder::Report& report : reports)
    {
        EXPECT_EQ(report.file, "Generic/LinearAlgebra/src/Matrix");
        EXPECT_EQ(report.line, 936);
        EXPECT_EQ(report.text, "Matrix-operation failed: index out of range or size mismatch");
    }
    EXPECT_TRUE(asserting.failed());
}

TEST(MatrixTest, GaussJordanHoldsTheThresholdWithinItsLimits)
{
    struct Case
    {
        const char* name;
        std::vector<double> diagonal;
        double threshold;
        bool solved;
    };
    // On a diagonal matrix the pivots are the diagonal values themselves, largest first, which
    // lets each row set them directly. In the row with 0.5, a limit taken from the previous pivot
    // would be 10.5 x 0.01 = 0.105 and would let it pass.
    const Case cases[] = {
        // A threshold of 1 works as 0.1: a second pivot of a fifth of the first passes.
        {"threshold above 0.1", {10, 2}, 1.0, true},
        {"pivot below a tenth", {10, 0.5}, 1.0, false},
        // A threshold of 0 works as 1e-15.
        {"threshold below 1e-15", {1, 1e-16}, 0.0, false},
        {"pivot just above 1e-15", {1, 2e-15}, 0.0, true},
        // The smallest pivot is fixed by the first one: 1000 x 0.01 = 10 for every later step, which
        // 10.5 passes and 0.5 does not; a pivot equal to it does not pass either.
        {"limit fixed after the first step", {1000, 10.5, 0.5}, 0.01, false},
        {"pivot equal to the limit", {1000, 10}, 0.01, false},
        {"pivots above the limit", {1000, 10.5, 11}, 0.01, true},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        Matrix a = Matrix::diagonal(each.diagonal);
        Matrix b(a.rows(), 1);
        EXPECT_EQ(Matrix::gaussJordan(a, b, each.threshold), each.solved);
    }
}

TEST(MatrixTest, GaussJordanPivotsOnTheFirstLargestElementAndStopsPartWayWhenSingular)
{
    // Two equal largest elements: the first in scan order is the pivot; the second step finds no pivot.
    Matrix equal(2, 2, {2, 2, 2, 2});
    Matrix b(2, 1, {1, 1});
    EXPECT_FALSE(Matrix::gaussJordan(equal, b, 1e-10));
    // With pivot 2, row 0 becomes {0.5, 1} and its right side 0.5. Taking 2 x that from row 1
    // leaves {-1, 0} and 0. The remaining candidate is 0, so the work stops and the half-finished
    // values stay.
    EXPECT_EQ(equal, Matrix(2, 2, {0.5, 1, -1, 0}));
    EXPECT_EQ(b, Matrix(2, 1, {0.5, 0}));

    // The largest element off the diagonal: its row moves to the diagonal, in a and in b.
    Matrix offDiagonal(2, 2, {1, 8, 0.5, 4});
    Matrix c(2, 1, {1, 2});
    EXPECT_FALSE(Matrix::gaussJordan(offDiagonal, c, 1e-10));
    // The pivot is 8 in row 0, column 1, so the rows swap and it lands at (1, 1). Row 1 becomes
    // {0.125, 0.125} with right side 0.125. Row 0 loses 4 x that: 0.5 - 0.5 = 0, 0 - 0.5 = -0.5,
    // and 2 - 0.5 = 1.5 on the right.
    EXPECT_EQ(offDiagonal, Matrix(2, 2, {0, -0.5, 0.125, 0.125}));
    EXPECT_EQ(c, Matrix(2, 1, {1.5, 0.125}));
}

TEST(MatrixTest, GaussJordanInvertsAndSolvesAGeneralSystem)
{
    const Matrix a(4, 4, {4, -2, 1, 3, 3, 6, -4, 2, 2, 1, 8, -5, 1, 3, -2, 7});
    const Matrix b(4, 2, {1, 0, 2, 1, 3, 0, 4, -1});
    // The solver overwrites its arguments, while the residuals need the original a and b. The two
    // columns of b are two right sides solved in one call.
    Matrix inverse = a;
    Matrix x = b;
    ASSERT_TRUE(Matrix::gaussJordan(inverse, x, 1e-10));
    const Matrix unit = a * inverse;
    const Matrix residual = a * x - b;
    EXPECT_LT((unit - Matrix::identity(4)).normMax(), 1e-12);
    EXPECT_LT(residual.normMax(), 1e-12);
    EXPECT_LT((inverse * b - x).normMax(), 1e-12);
}

TEST(MatrixTest, SolveWorksOnCopiesAndLeavesItsInputs)
{
    const Matrix a(2, 2, {2, 1, 1, 3});
    const Matrix b(2, 1, {3, 5});
    Matrix aWork;
    ColumnVector bWork;
    ASSERT_TRUE(Matrix::solve(a, b, 1e-10, aWork, bWork));
    EXPECT_EQ(a, Matrix(2, 2, {2, 1, 1, 3}));
    EXPECT_EQ(b, Matrix(2, 1, {3, 5}));
    // The determinant is 5 and the inverse {0.6, -0.2, -0.2, 0.4}, so x is 0.6 x 3 - 0.2 x 5 = 0.8
    // and -0.2 x 3 + 0.4 x 5 = 1.4.
    EXPECT_NEAR(bWork.at(0), 0.8, 1e-12);
    EXPECT_NEAR(bWork.at(1), 1.4, 1e-12);
    EXPECT_NEAR(aWork.value(0, 0), 0.6, 1e-12);

    // A work matrix that cannot take its copy (a column vector for two columns, then failed for good)
    // answers false instead of solving what it held before.
    ColumnVector narrow;
    EXPECT_FALSE(Matrix::solve(a, Matrix(2, 2), 1e-10, aWork, narrow));
    EXPECT_FALSE(Matrix::solve(a, b, 1e-10, aWork, narrow));
    EXPECT_FALSE(Matrix::solve(a, Matrix(3, 1), 1e-10, aWork, bWork));
}
