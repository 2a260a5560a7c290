#pragma once

#include <cstdint>
#include <vector>

class ColumnVector;
class IndexRange;

// A dense matrix of doubles, row-major. An operation whose operands do not fit (sizes that differ, a row
// or column outside the matrix) sets the failed flag, which stays set, and leaves the target as it was;
// with assertOnError (or the process-wide assertAllMatrices) it also panics. A size change on a failed
// matrix changes nothing. An element outside the matrix reads as 0 and a write to it is lost. An object is
// used by one thread at a time.
class Matrix
{
public:
    enum Kind : int32_t
    {
        GENERAL = 0,
        // Keeps exactly one column.
        COLUMN_VECTOR = 1,
        // Keeps exactly one row.
        ROW_VECTOR = 2,
    };

    // When set, every failing operation of every matrix panics. Nothing in the firmware sets it; it is
    // read by any thread and written only before any matrix is in use.
    static bool assertAllMatrices;

    Matrix() = default;
    // rows x cols zeros; a negative size counts as 0.
    explicit Matrix(int32_t rows, int32_t cols);
    // Filled row by row from values, whose length must be rows x cols (else zeros and a failure).
    explicit Matrix(int32_t rows, int32_t cols, const std::vector<double>& values);
    virtual ~Matrix() = default;
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;

    // n x n with ones on the diagonal.
    static Matrix identity(int32_t n);
    // values on the diagonal of a square matrix of their count.
    static Matrix diagonal(const std::vector<double>& values);

    int32_t kind() const { return mKind; }
    int32_t rows() const { return mRows; }
    int32_t cols() const { return mCols; }
    int32_t count() const { return mRows * mCols; }
    bool failed() const { return mFailed; }
    bool assertOnError() const { return mAssertOnError; }
    void setAssertOnError(bool on) { mAssertOnError = on; }

    // The element (r, c), or a scratch element of the calling thread (reset to 0) when (r, c) lies
    // outside the matrix; neither fails.
    double& element(int32_t r, int32_t c);
    // The element (r, c), or 0 outside the matrix.
    double value(int32_t r, int32_t c) const;

    // Size changes; a column or row vector keeps its one column or row, else the change fails.
    // New size, all zeros.
    void resize(int32_t rows, int32_t cols);
    // New size, filled as by the constructor from values.
    void resize(int32_t rows, int32_t cols, const std::vector<double>& values);
    // The size and the elements of other.
    void assign(const Matrix& other);

    // Element-wise arithmetic: both operands must have the same rows and columns.
    Matrix operator+(const Matrix& other) const;
    Matrix operator-(const Matrix& other) const;
    Matrix operator-() const;
    Matrix operator*(double factor) const;
    // Multiplies by 1 / divisor.
    Matrix operator/(double divisor) const;
    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other);
    Matrix& operator*=(double factor);
    Matrix& operator/=(double divisor);
    // Matrix product: rows() x other.cols(); needs cols() == other.rows(). Each element is summed with
    // the inner index rising.
    Matrix operator*(const Matrix& other) const;
    ColumnVector operator*(const ColumnVector& other) const;
    // Same rows, same columns and every element equal.
    bool operator==(const Matrix& other) const;
    bool operator!=(const Matrix& other) const { return !(*this == other); }

    // Sum of the products of the elements in storage order; 0 unless both hold as many elements.
    static double dot(const Matrix& a, const Matrix& b);

    // Norms over all elements: sum of absolute values, square root of the sum of squares, largest
    // absolute value (0 when empty), (sum of |a|^p)^(1/p) (0 unless p > 0).
    double normL1() const;
    double norm() const;
    double normMax() const;
    double normP(double p) const;

    // Row and column operations. A row or column outside the matrix, or an operand that does not have
    // the row's or column's shape (1 x cols() or rows() x 1, or exactly that many doubles), fails and
    // changes nothing. getColumn and getRow answer an empty vector outside the matrix.
    std::vector<double> getColumn(int32_t j) const;
    std::vector<double> getRow(int32_t i) const;
    void addToColumn(int32_t j, const Matrix& m);
    void addToColumn(int32_t j, const std::vector<double>& values);
    void setColumn(int32_t j, const Matrix& m);
    void setColumn(int32_t j, const std::vector<double>& values);
    void scaleColumn(int32_t j, double factor);
    // Column j += factor x column k.
    void addScaledColumn(int32_t j, int32_t k, double factor);
    void swapColumns(int32_t j, int32_t k);
    void addToRow(int32_t i, const Matrix& m);
    void addToRow(int32_t i, const std::vector<double>& values);
    void setRow(int32_t i, const Matrix& m);
    void setRow(int32_t i, const std::vector<double>& values);
    void scaleRow(int32_t i, double factor);
    // Row i += factor x row k.
    void addScaledRow(int32_t i, int32_t k, double factor);
    void swapRows(int32_t i, int32_t k);

    // Gauss-Jordan elimination with full pivoting: solves a x X = b for every column of b and replaces a
    // by its inverse. False when a is singular (no pivot above the first pivot's magnitude times the
    // threshold, which is held within 1e-15 to 0.1), with a and b changed part-way; false and nothing
    // changed when a is not square or b has another row count.
    static bool gaussJordan(Matrix& a, Matrix& b, double threshold);
    // gaussJordan on copies of a and b made into aWork and bWork; a and b stay as they are. False as well
    // when a work matrix cannot take its copy.
    static bool solve(const Matrix& a, const Matrix& b, double threshold, Matrix& aWork, Matrix& bWork);

protected:
    Matrix(Kind kind, int32_t rows, int32_t cols);

    // Ends every operation that can fail: marks the failure (and panics when asked to); answers ok.
    bool checkResult(bool ok);
    // The size change of resize: refused on a failed matrix and on a size the kind does not keep.
    bool changeSize(int32_t rows, int32_t cols);
    // Takes the new size with zeros, whatever the failed flag says.
    void setSize(int32_t rows, int32_t cols);
    // Sets the failed flag when other's is set.
    void takeOverFailure(const Matrix& other) { mFailed = mFailed || other.mFailed; }
    // Fills the elements row by row from exactly count() values, else fails and leaves them.
    void fill(const std::vector<double>& values);

private:
    enum class LineUpdate
    {
        ADD,
        SET,
    };

    IndexRange wholeRange() const;
    IndexRange columnRange(int32_t j) const;
    IndexRange rowRange(int32_t i) const;
    bool isColumn(int32_t j) const { return j >= 0 && j < mCols; }
    bool isRow(int32_t i) const { return i >= 0 && i < mRows; }
    void updateLine(bool valid, const IndexRange& line, const Matrix& m, LineUpdate how);
    void updateLine(bool valid, const IndexRange& line, const std::vector<double>& values, LineUpdate how);
    void scaleLine(bool valid, const IndexRange& line, double factor);
    void addScaledLine(bool valid, const IndexRange& line, const IndexRange& source, double factor);
    void swapLines(bool valid, const IndexRange& line, const IndexRange& other);

    Kind mKind = GENERAL;
    int32_t mRows = 0;
    int32_t mCols = 0;
    std::vector<double> mElements;
    bool mAssertOnError = false;
    bool mFailed = false;
};

Matrix operator*(double factor, const Matrix& m);
