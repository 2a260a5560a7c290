/*
 * Builds the one-column form of Matrix on top of its storage, sizing and failure flag. The binary
 * operators copy the left operand and apply the compound operator, so a size mismatch is recorded
 * in the returned vector and not in the operands.
 */
#include "ColumnVector.h"

ColumnVector::ColumnVector(int32_t n, const std::vector<double>& values) : Matrix(COLUMN_VECTOR, n, 1)
{
    fill(values);
}

ColumnVector::ColumnVector(const std::vector<double>& values)
    : ColumnVector(static_cast<int32_t>(values.size()), values)
{
}

// Sized before the check, so an outside column leaves a zero vector of the matrix's row count with
// the failure recorded.
ColumnVector::ColumnVector(const Matrix& matrix, int32_t column) : Matrix(COLUMN_VECTOR, matrix.rows(), 1)
{
    takeOverFailure(matrix);
    if (checkResult(column >= 0 && column < matrix.cols()))
    {
        fill(matrix.getColumn(column));
    }
}

// Goes straight to setSize: the old values are cleared, not kept.
void ColumnVector::resize(int32_t n)
{
    setSize(n, 1);
}

void ColumnVector::assign(int32_t n, const std::vector<double>& values)
{
    setSize(n, 1);
    fill(values);
}

void ColumnVector::assign(const ColumnVector& other)
{
    setSize(other.size(), 1);
    for (int32_t i = 0; i < size(); ++i)
    {
        (*this)[i] = other.at(i);
    }
}

ColumnVector ColumnVector::operator+(const ColumnVector& other) const
{
    ColumnVector sum(*this);
    sum += other;
    return sum;
}

ColumnVector ColumnVector::operator-(const ColumnVector& other) const
{
    ColumnVector difference(*this);
    difference -= other;
    return difference;
}

ColumnVector ColumnVector::operator-() const
{
    // The base operator answers a Matrix, whose single column is taken back into a vector.
    return ColumnVector(Matrix::operator-());
}

ColumnVector ColumnVector::operator*(double factor) const
{
    ColumnVector product(*this);
    product *= factor;
    return product;
}

ColumnVector ColumnVector::operator/(double divisor) const
{
    ColumnVector quotient(*this);
    quotient /= divisor;
    return quotient;
}

ColumnVector operator*(double factor, const ColumnVector& v)
{
    return v * factor;
}
