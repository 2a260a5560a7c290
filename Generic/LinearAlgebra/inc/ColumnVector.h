#pragma once

#include "Matrix.h"

#include <cstdint>
#include <vector>

// A matrix of one column, with element shortcuts; its arithmetic keeps the column form. An object is
// used by one thread at a time.
class ColumnVector : public Matrix
{
public:
    ColumnVector() : Matrix(0, 1) {}
    // n zeros.
    explicit ColumnVector(int32_t n) : Matrix(n, 1) {}
    explicit ColumnVector(const std::vector<double>& values);
    // Column column of the matrix (its failed flag included).
    explicit ColumnVector(const Matrix& matrix, int32_t column = 0);

    int32_t size() const { return rows(); }
    double& operator[](int32_t i) { return element(i, 0); }
    double at(int32_t i) const { return value(i, 0); }

    ColumnVector operator+(const ColumnVector& other) const;
    ColumnVector operator-(const ColumnVector& other) const;
    ColumnVector operator*(double factor) const;
    ColumnVector operator/(double divisor) const;
};
