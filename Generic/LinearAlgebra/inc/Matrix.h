#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A dense matrix of doubles, row-major. An operation whose operands do not fit (sizes that differ) sets
// the failed flag, which stays set, and leaves the target as it was; an element outside the matrix reads
// as 0 and a write to it is lost. An object is used by one thread at a time.
class Matrix
{
public:
    Matrix() = default;
    // rows x cols zeros; a negative size counts as 0.
    Matrix(int32_t rows, int32_t cols);
    virtual ~Matrix() = default;
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;

    int32_t rows() const { return mRows; }
    int32_t cols() const { return mCols; }
    bool failed() const { return mFailed; }

    // The element (r, c), or a scratch element (reset to 0) when (r, c) lies outside the matrix.
    double& element(int32_t r, int32_t c);
    // The element (r, c), or 0 outside the matrix.
    double value(int32_t r, int32_t c) const;

    Matrix operator+(const Matrix& other) const;
    Matrix operator-(const Matrix& other) const;
    Matrix operator*(double factor) const;
    // Multiplies by 1 / divisor.
    Matrix operator/(double divisor) const;
    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other);
    bool operator==(const Matrix& other) const;

    // Square root of the sum of the squares of all elements.
    double norm() const;

    // Gauss-Jordan elimination with full pivoting: solves a x X = b for every column of b and replaces a
    // by its inverse. False, and a and b changed part-way, when a is singular (no pivot above the first
    // pivot's magnitude times the threshold, which is held within 1e-15 to 0.1); false and nothing
    // changed when a is not square or b has another row count.
    static bool gaussJordan(Matrix& a, Matrix& b, double threshold);

protected:
    // Marks the failure when ok is false; answers ok.
    bool check(bool ok);
    bool sameShape(const Matrix& other) const { return mRows == other.mRows && mCols == other.mCols; }
    void swapRows(int32_t i, int32_t k);
    void swapColumns(int32_t j, int32_t k);

private:
    int32_t mRows = 0;
    int32_t mCols = 0;
    std::vector<double> mElements;
    bool mFailed = false;
};
