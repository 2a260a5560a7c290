/*
 * Implements a dense row-major matrix whose operations report wrong sizes or indices through a
 * failure flag. In-place arithmetic and the row and column updates walk IndexRange rectangles
 * through the helpers below, and checkResult records the outcome. It does not clear an earlier
 * failure, and a failed matrix refuses resize and assign, so a caller can run several operations
 * and ask once at the end. gaussJordan stands apart: it overwrites its arguments through raw
 * element pointers and answers failure as false, while solve runs it on work copies.
 */
#include "Matrix.h"

#include "Assertion.h"
#include "ColumnVector.h"
#include "IndexRange.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

bool Matrix::assertAllMatrices = false;

namespace
{
// The element answered for an access outside a matrix; what is written to it is lost. One per thread:
// its content has no meaning, and a shared one would be written by several threads at once.
thread_local double outsideElement = 0.0;

// Walks the target's and the source's ranges together, applying op(target element, source element).
// Writes nothing, and answers false, unless both ranges have the same shape and the source holds at
// least as many elements as its range.
template <typename Op>
bool WalkTogether(double* target, IndexRange targetRange, const double* source, size_t sourceSize,
                  IndexRange sourceRange, Op op)
{
    // Both tests come before the first write, so a mismatch leaves the target as it was. The size
    // test keeps the walk inside the source array.
    if (!targetRange.sameShape(sourceRange) || sourceSize < static_cast<size_t>(sourceRange.count()))
    {
        return false;
    }
    // Equal shapes hold equally many elements, so testing the target's index covers both walks.
    for (int32_t t = targetRange.next(), s = sourceRange.next(); t >= 0; t = targetRange.next(), s = sourceRange.next())
    {
        op(target[t], source[s]);
    }
    return true;
}

template <typename Op>
void Walk(double* target, IndexRange range, Op op)
{
    for (int32_t t = range.next(); t >= 0; t = range.next())
    {
        op(target[t]);
    }
}

void Add(double& target, double source)
{
    target += source;
}

void Subtract(double& target, double source)
{
    target -= source;
}

void Set(double& target, double source)
{
    target = source;
}
} // namespace

Matrix::Matrix(int32_t rows, int32_t cols) : Matrix(GENERAL, rows, cols) {}

// The kind decides which sizes changeSize accepts later; the elements start at 0.
Matrix::Matrix(Kind kind, int32_t rows, int32_t cols) : mKind(kind)
{
    setSize(rows, cols);
}

// Values come row by row: in a 2 x 3 matrix the fourth one is element (1, 0). A wrong number of
// values leaves zeros and records a failure.
Matrix::Matrix(int32_t rows, int32_t cols, const std::vector<double>& values) : Matrix(GENERAL, rows, cols)
{
    fill(values);
}

Matrix Matrix::identity(int32_t n)
{
    Matrix unit(n, n);
    // Uses the stored size, since a negative n has become 0.
    for (int32_t i = 0; i < unit.mRows; ++i)
    {
        unit.element(i, i) = 1.0;
    }
    return unit;
}

Matrix Matrix::diagonal(const std::vector<double>& values)
{
    const int32_t n = static_cast<int32_t>(values.size());
    Matrix result(n, n);
    for (int32_t i = 0; i < n; ++i)
    {
        result.element(i, i) = values[static_cast<size_t>(i)];
    }
    return result;
}

double& Matrix::element(int32_t r, int32_t c)
{
    if (r < 0 || r >= mRows || c < 0 || c >= mCols)
    {
        // Reset at each outside access, so that an earlier lost write is not read back. The
        // failure flag is not touched.
        outsideElement = 0.0;
        return outsideElement;
    }
    return mElements[static_cast<size_t>(r) * mCols + c];
}

double Matrix::value(int32_t r, int32_t c) const
{
    if (r < 0 || r >= mRows || c < 0 || c >= mCols)
    {
        return 0.0;
    }
    return mElements[static_cast<size_t>(r) * mCols + c];
}

// Passes ok through, so that callers can record and test in one expression.
bool Matrix::checkResult(bool ok)
{
    mFailed = mFailed || !ok;
    if (!ok && (mAssertOnError || assertAllMatrices))
    {
        // A fixed source file and line, the same in every build, so that the report reads alike wherever
        // the code was compiled.
        panic("Generic/LinearAlgebra/src/Matrix", 936, "Matrix-operation failed: index out of range or size mismatch");
    }
    return ok;
}

// Clears every element, even when the size stays the same, and turns negative sizes into 0. Kind
// and failure flag are not looked at here; changeSize does that.
void Matrix::setSize(int32_t rows, int32_t cols)
{
    mRows = std::max(rows, 0);
    mCols = std::max(cols, 0);
    mElements.assign(static_cast<size_t>(mRows) * mCols, 0.0);
}

// A column vector must keep one column and a row vector one row. Testing mFailed rather than kept
// also refuses a matrix that failed in an earlier operation.
bool Matrix::changeSize(int32_t rows, int32_t cols)
{
    const bool kept = (mKind != COLUMN_VECTOR || cols == 1) && (mKind != ROW_VECTOR || rows == 1);
    checkResult(kept);
    if (mFailed)
    {
        return false;
    }
    setSize(rows, cols);
    return true;
}

void Matrix::fill(const std::vector<double>& values)
{
    if (checkResult(values.size() == mElements.size()))
    {
        std::copy(values.begin(), values.end(), mElements.begin());
    }
}

void Matrix::resize(int32_t rows, int32_t cols)
{
    changeSize(rows, cols);
}

void Matrix::resize(int32_t rows, int32_t cols, const std::vector<double>& values)
{
    if (changeSize(rows, cols))
    {
        fill(values);
    }
}

// Takes over size and content, not the kind. Assigning a 3 x 2 matrix to a column vector fails and
// keeps the old content.
void Matrix::assign(const Matrix& other)
{
    if (changeSize(other.mRows, other.mCols))
    {
        mElements = other.mElements;
    }
}

IndexRange Matrix::wholeRange() const
{
    return IndexRange(mRows, mCols);
}

// An outside index gives an empty range, whose walk would pass unnoticed; that is why the callers
// hand over isColumn as well.
IndexRange Matrix::columnRange(int32_t j) const
{
    return IndexRange(mRows, mCols, 0, mRows, j, 1);
}

IndexRange Matrix::rowRange(int32_t i) const
{
    return IndexRange(mRows, mCols, i, 1, 0, mCols);
}

// Needs equal shapes, not just equal counts: adding a 3 x 2 matrix to a 2 x 3 one changes no
// element and records a failure.
Matrix& Matrix::operator+=(const Matrix& other)
{
    checkResult(WalkTogether(mElements.data(), wholeRange(), other.mElements.data(), other.mElements.size(),
                             other.wholeRange(), Add));
    return *this;
}

Matrix& Matrix::operator-=(const Matrix& other)
{
    checkResult(WalkTogether(mElements.data(), wholeRange(), other.mElements.data(), other.mElements.size(),
                             other.wholeRange(), Subtract));
    return *this;
}

Matrix& Matrix::operator*=(double factor)
{
    Walk(mElements.data(), wholeRange(), [factor](double& element) { element *= factor; });
    return *this;
}

// Multiplying by the reciprocal can differ from a true division in the last digits. A divisor of 0
// gives infinities, and NaN where the element is 0.
Matrix& Matrix::operator/=(double divisor)
{
    return *this *= 1.0 / divisor;
}

// On a shape mismatch the answer is a copy of the left operand with the failure recorded.
Matrix Matrix::operator+(const Matrix& other) const
{
    Matrix sum(*this);
    sum += other;
    return sum;
}

Matrix Matrix::operator-(const Matrix& other) const
{
    Matrix difference(*this);
    difference -= other;
    return difference;
}

Matrix Matrix::operator-() const
{
    Matrix negated(*this);
    Walk(negated.mElements.data(), negated.wholeRange(), [](double& element) { element = -element; });
    return negated;
}

Matrix Matrix::operator*(double factor) const
{
    Matrix product(*this);
    product *= factor;
    return product;
}

Matrix Matrix::operator/(double divisor) const
{
    Matrix quotient(*this);
    quotient /= divisor;
    return quotient;
}

Matrix operator*(double factor, const Matrix& m)
{
    return m * factor;
}

Matrix Matrix::operator*(const Matrix& other) const
{
    Matrix product(mRows, other.mCols);
    // Set before the check, so that a mismatch asserts when the left operand is meant to assert. A
    // failed product keeps its outer size and holds zeros.
    product.mAssertOnError = mAssertOnError;
    if (!product.checkResult(mCols == other.mRows))
    {
        return product;
    }
    for (int32_t i = 0; i < mRows; ++i)
    {
        for (int32_t j = 0; j < other.mCols; ++j)
        {
            double sum = 0.0;
            for (int32_t k = 0; k < mCols; ++k)
            {
                sum += mElements[static_cast<size_t>(i) * mCols + k] *
                       other.mElements[static_cast<size_t>(k) * other.mCols + j];
            }
            product.mElements[static_cast<size_t>(i) * other.mCols + j] = sum;
        }
    }
    return product;
}

ColumnVector Matrix::operator*(const ColumnVector& other) const
{
    // The cast selects the general matrix product; without it this overload would call itself
    // without end.
    return ColumnVector(*this * static_cast<const Matrix&>(other));
}

// Compares exactly, without tolerance, so a matrix holding NaN is not even equal to itself. Kind
// and failure flag do not count.
bool Matrix::operator==(const Matrix& other) const
{
    return mRows == other.mRows && mCols == other.mCols && mElements == other.mElements;
}

// Compares counts rather than shapes, so a 1 x 3 row can meet a 3 x 1 column. Different counts
// answer 0 without recording a failure.
double Matrix::dot(const Matrix& a, const Matrix& b)
{
    if (a.mElements.size() != b.mElements.size())
    {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < a.mElements.size(); ++i)
    {
        sum += a.mElements[i] * b.mElements[i];
    }
    return sum;
}

double Matrix::normL1() const
{
    double sum = 0.0;
    for (double element : mElements)
    {
        sum += std::fabs(element);
    }
    return sum;
}

// The root of the sum of squares: elements 3 and -4 give 5.
double Matrix::norm() const
{
    return std::sqrt(dot(*this, *this));
}

double Matrix::normMax() const
{
    double largest = 0.0;
    for (double element : mElements)
    {
        largest = std::max(largest, std::fabs(element));
    }
    return largest;
}

double Matrix::normP(double p) const
{
    // The negated test also catches NaN. An exponent of 1 gives the same sum as normL1, and 2
    // matches norm apart from rounding.
    if (!(p > 0.0))
    {
        return 0.0;
    }
    double sum = 0.0;
    for (double element : mElements)
    {
        sum += std::pow(std::fabs(element), p);
    }
    return std::pow(sum, 1.0 / p);
}

// A column is scattered over row-major storage and is collected element by element, whereas getRow
// copies one contiguous block. An outside index answers an empty vector in both.
std::vector<double> Matrix::getColumn(int32_t j) const
{
    std::vector<double> column;
    if (isColumn(j))
    {
        for (int32_t r = 0; r < mRows; ++r)
        {
            column.push_back(value(r, j));
        }
    }
    return column;
}

std::vector<double> Matrix::getRow(int32_t i) const
{
    if (!isRow(i))
    {
        return {};
    }
    const auto first = mElements.begin() + static_cast<std::ptrdiff_t>(i) * mCols;
    return std::vector<double>(first, first + mCols);
}

// The operand needs the line's own shape: a column of n elements takes an n x 1 matrix and refuses
// a 1 x n one. An invalid index ends the expression before anything is walked.
void Matrix::updateLine(bool valid, const IndexRange& line, const Matrix& m, LineUpdate how)
{
    checkResult(valid && WalkTogether(mElements.data(), line, m.mElements.data(), m.mElements.size(), m.wholeRange(),
                                      how == LineUpdate::ADD ? Add : Set));
}

void Matrix::updateLine(bool valid, const IndexRange& line, const std::vector<double>& values, LineUpdate how)
{
    // The doubles stand for an operand of the line's own shape when there are exactly as many.
    const bool fits = values.size() == static_cast<size_t>(line.count());
    // The exact count is tested here because WalkTogether alone would accept surplus values.
    checkResult(valid && fits &&
                WalkTogether(mElements.data(), line, values.data(), values.size(),
                             IndexRange(line.rowCount(), line.colCount()), how == LineUpdate::ADD ? Add : Set));
}

void Matrix::scaleLine(bool valid, const IndexRange& line, double factor)
{
    if (checkResult(valid))
    {
        Walk(mElements.data(), line, [factor](double& element) { element *= factor; });
    }
}

// Both lines belong to this matrix and may be the same one: with factor 3 an element 2 becomes 8,
// since its value is read before the write.
void Matrix::addScaledLine(bool valid, const IndexRange& line, const IndexRange& source, double factor)
{
    if (checkResult(valid))
    {
        WalkTogether(mElements.data(), line, mElements.data(), mElements.size(), source,
                     [factor](double& target, double element) { target += factor * element; });
    }
}

void Matrix::swapLines(bool valid, const IndexRange& line, const IndexRange& other)
{
    if (!checkResult(valid))
    {
        return;
    }
    // Copied because next moves a range's cursor and the parameters are const.
    IndexRange first = line;
    IndexRange second = other;
    for (int32_t a = first.next(), b = second.next(); a >= 0; a = first.next(), b = second.next())
    {
        std::swap(mElements[static_cast<size_t>(a)], mElements[static_cast<size_t>(b)]);
    }
}

void Matrix::addToColumn(int32_t j, const Matrix& m)
{
    updateLine(isColumn(j), columnRange(j), m, LineUpdate::ADD);
}

void Matrix::addToColumn(int32_t j, const std::vector<double>& values)
{
    updateLine(isColumn(j), columnRange(j), values, LineUpdate::ADD);
}

void Matrix::setColumn(int32_t j, const Matrix& m)
{
    updateLine(isColumn(j), columnRange(j), m, LineUpdate::SET);
}

void Matrix::setColumn(int32_t j, const std::vector<double>& values)
{
    updateLine(isColumn(j), columnRange(j), values, LineUpdate::SET);
}

void Matrix::scaleColumn(int32_t j, double factor)
{
    scaleLine(isColumn(j), columnRange(j), factor);
}

// Column j is the target and column k the source, which keeps its values unless both are the same.
void Matrix::addScaledColumn(int32_t j, int32_t k, double factor)
{
    addScaledLine(isColumn(j) && isColumn(k), columnRange(j), columnRange(k), factor);
}

void Matrix::swapColumns(int32_t j, int32_t k)
{
    swapLines(isColumn(j) && isColumn(k), columnRange(j), columnRange(k));
}

void Matrix::addToRow(int32_t i, const Matrix& m)
{
    updateLine(isRow(i), rowRange(i), m, LineUpdate::ADD);
}

void Matrix::addToRow(int32_t i, const std::vector<double>& values)
{
    updateLine(isRow(i), rowRange(i), values, LineUpdate::ADD);
}

void Matrix::setRow(int32_t i, const Matrix& m)
{
    updateLine(isRow(i), rowRange(i), m, LineUpdate::SET);
}

void Matrix::setRow(int32_t i, const std::vector<double>& values)
{
    updateLine(isRow(i), rowRange(i), values, LineUpdate::SET);
}

void Matrix::scaleRow(int32_t i, double factor)
{
    scaleLine(isRow(i), rowRange(i), factor);
}

void Matrix::addScaledRow(int32_t i, int32_t k, double factor)
{
    addScaledLine(isRow(i) && isRow(k), rowRange(i), rowRange(k), factor);
}

void Matrix::swapRows(int32_t i, int32_t k)
{
    swapLines(isRow(i) && isRow(k), rowRange(i), rowRange(k));
}

// Solves a x = b by Gauss-Jordan elimination with full pivoting. On success a holds its own
// inverse and b the solution. a must be square and b must have as many rows. When no pivot is
// found, both may already be partly reduced, so their content is no longer the original system.
bool Matrix::gaussJordan(Matrix& a, Matrix& b, double threshold)
{
    const int32_t n = a.mRows;
    if (a.mCols != n || b.mRows != n)
    {
        return false;
    }
    threshold = std::clamp(threshold, 1e-15, 0.1);
    double minPivot = 0.0;
    const int32_t bCols = b.mCols;
    double* const elementsA = a.mElements.data();
    double* const elementsB = b.mElements.data();
    std::vector<bool> pivotColumn(static_cast<size_t>(n), false);
    std::vector<std::pair<int32_t, int32_t>> pivots;
    pivots.reserve(static_cast<size_t>(n));
    for (int32_t step = 0; step < n; ++step)
    {
        // The largest element outside the rows and columns already pivoted, scanned row by row from the
        // top and left to right; only a strictly larger one replaces the best so far.
        int32_t pivotRow = -1;
        int32_t pivotCol = -1;
        double best = minPivot;
        for (int32_t r = 0; r < n; ++r)
        {
            // One flag list serves rows and columns alike, because the swap below moves each pivot
            // row to the index of its pivot column.
            if (pivotColumn[static_cast<size_t>(r)])
            {
                continue;
            }
            const double* row = elementsA + static_cast<ptrdiff_t>(r) * n;
            for (int32_t c = 0; c < n; ++c)
            {
                if (!pivotColumn[static_cast<size_t>(c)] && std::fabs(row[c]) > best)
                {
                    best = std::fabs(row[c]);
                    pivotRow = r;
                    pivotCol = c;
                }
            }
        }
        // No remaining element exceeds the limit: the matrix counts as singular. A NaN cannot
        // become the pivot either, as its comparison is false.
        if (pivotRow < 0)
        {
            return false;
        }
        pivotColumn[static_cast<size_t>(pivotCol)] = true;
        // Brings the pivot onto the diagonal. The rows of b must move along, or the right-hand
        // sides would belong to other equations. From here on the pivot row is found at index
        // pivotCol.
        if (pivotRow != pivotCol)
        {
            std::swap_ranges(elementsA + static_cast<ptrdiff_t>(pivotRow) * n,
                             elementsA + static_cast<ptrdiff_t>(pivotRow + 1) * n,
                             elementsA + static_cast<ptrdiff_t>(pivotCol) * n);
            std::swap_ranges(elementsB + static_cast<ptrdiff_t>(pivotRow) * bCols,
                             elementsB + static_cast<ptrdiff_t>(pivotRow + 1) * bCols,
                             elementsB + static_cast<ptrdiff_t>(pivotCol) * bCols);
        }
        pivots.emplace_back(pivotRow, pivotCol);

        double* const pivotRowA = elementsA + static_cast<ptrdiff_t>(pivotCol) * n;
        double* const pivotRowB = elementsB + static_cast<ptrdiff_t>(pivotCol) * bCols;
        const double pivot = pivotRowA[pivotCol];
        // The inverse grows in the place of the eliminated columns. Putting 1 here before scaling
        // leaves 1 / pivot: a = 4 with b = 8 becomes a = 0.25 and b = 2.
        pivotRowA[pivotCol] = 1.0;
        const double inverse = 1.0 / pivot;
        for (int32_t c = 0; c < n; ++c)
        {
            pivotRowA[c] *= inverse;
        }
        for (int32_t c = 0; c < bCols; ++c)
        {
            pivotRowB[c] *= inverse;
        }
        for (int32_t k = 0; k < n; ++k)
        {
            if (k == pivotCol)
            {
                continue;
            }
            double* const rowA = elementsA + static_cast<ptrdiff_t>(k) * n;
            double* const rowB = elementsB + static_cast<ptrdiff_t>(k) * bCols;
            // Read before the element is cleared; starting from 0, that place then receives
            // -factor / pivot, its entry in the growing inverse.
            const double factor = rowA[pivotCol];
            rowA[pivotCol] = 0.0;
            for (int32_t c = 0; c < n; ++c)
            {
                rowA[c] += -factor * pivotRowA[c];
            }
            for (int32_t c = 0; c < bCols; ++c)
            {
                rowB[c] += -factor * pivotRowB[c];
            }
        }
        // The first pivot is the largest magnitude in the matrix and sets the scale: 200 with
        // threshold 1e-10 requires later pivots above 2e-8.
        if (step == 0)
        {
            minPivot = std::fabs(pivot) * threshold;
        }
    }
    // The row swaps put the inverse's columns out of order; undo them from the last to the first.
    for (auto pair = pivots.rbegin(); pair != pivots.rend(); ++pair)
    {
        if (pair->first != pair->second)
        {
            // Only a needs this; the rows of b already stand in the order of the unknowns.
            a.swapColumns(pair->first, pair->second);
        }
    }
    return true;
}

// Works on copies: aWork ends as the inverse and bWork as the solution. The work matrices must be
// objects other than a and b, since assign clears its target before copying.
bool Matrix::solve(const Matrix& a, const Matrix& b, double threshold, Matrix& aWork, Matrix& bWork)
{
    aWork.assign(a);
    bWork.assign(b);
    // A work matrix that has failed before keeps its old size and content: solving that would answer
    // for another system.
    if (aWork.failed() || bWork.failed())
    {
        return false;
    }
    return gaussJordan(aWork, bWork, threshold);
}
