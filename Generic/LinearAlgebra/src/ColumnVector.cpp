#include "ColumnVector.h"

#include <cstddef>

ColumnVector::ColumnVector(const std::vector<double>& values) : Matrix(static_cast<int32_t>(values.size()), 1)
{
    for (int32_t i = 0; i < size(); ++i)
    {
        (*this)[i] = values[static_cast<size_t>(i)];
    }
}

ColumnVector::ColumnVector(const Matrix& matrix, int32_t column) : Matrix(matrix.rows(), 1)
{
    check(!matrix.failed() && column >= 0 && column < matrix.cols());
    for (int32_t i = 0; i < size(); ++i)
    {
        (*this)[i] = matrix.value(i, column);
    }
}

ColumnVector ColumnVector::operator+(const ColumnVector& other) const
{
    return ColumnVector(Matrix::operator+(other));
}

ColumnVector ColumnVector::operator-(const ColumnVector& other) const
{
    return ColumnVector(Matrix::operator-(other));
}

ColumnVector ColumnVector::operator*(double factor) const
{
    return ColumnVector(Matrix::operator*(factor));
}

ColumnVector ColumnVector::operator/(double divisor) const
{
    return ColumnVector(Matrix::operator/(divisor));
}
