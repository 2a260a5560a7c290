#pragma once

#include "Matrix.h"

#include <cstdint>
#include <vector>

// A matrix that keeps one column, with element shortcuts; its arithmetic keeps the column form. An
// object is used by one thread at a time.
class ColumnVector : public Matrix
{
public:
    ColumnVector() : Matrix(COLUMN_VECTOR, 0, 0) {}
    // n zeros.
    explicit ColumnVector(int32_t n) : Matrix(COLUMN_VECTOR, n, 1) {}
    // n rows filled from exactly n values (else zeros and a failure).
    explicit ColumnVector(int32_t n, const std::vector<double>& values);
    explicit ColumnVector(const std::vector<double>& values);
    // A copy of column column of the matrix, with its failed flag; a column outside the matrix gives
    // zeros and a failure.
    explicit ColumnVector(const Matrix& matrix, int32_t column = 0);

    int32_t size() const { return rows(); }
    double& operator[](int32_t i) { return element(i, 0); }
    double at(int32_t i) const { return value(i, 0); }

    using Matrix::assign;
    using Matrix::resize;
    // These three take the new size even on a failed vector. n zeros:
    void resize(int32_t n);
    // n rows filled from exactly n values, else n zeros and a failure.
    void assign(int32_t n, const std::vector<double>& values);
    // The row count and the elements of other.
    void assign(const ColumnVector& other);

    using Matrix::operator*;
    ColumnVector operator+(const ColumnVector& other) const;
    ColumnVector operator-(const ColumnVector& other) const;
    ColumnVector operator-() const;
    ColumnVector operator*(double factor) const;
    ColumnVector operator/(double divisor) const;
};

ColumnVector operator*(double factor, const ColumnVector& v);
