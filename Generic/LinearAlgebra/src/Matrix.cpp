#include "Matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The element answered for an access outside a matrix; what is written to it is lost.
thread_local double outsideElement = 0.0;
} // namespace

Matrix::Matrix(int32_t rows, int32_t cols)
    : mRows(std::max(rows, 0)), mCols(std::max(cols, 0)), mElements(static_cast<size_t>(mRows) * mCols, 0.0)
{
}

double& Matrix::element(int32_t r, int32_t c)
{
    if (r < 0 || r >= mRows || c < 0 || c >= mCols)
    {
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

bool Matrix::check(bool ok)
{
    mFailed = mFailed || !ok;
    return ok;
}

Matrix& Matrix::operator+=(const Matrix& other)
{
    if (check(sameShape(other)))
    {
        for (size_t i = 0; i < mElements.size(); ++i)
        {
            mElements[i] += other.mElements[i];
        }
    }
    return *this;
}

Matrix& Matrix::operator-=(const Matrix& other)
{
    if (check(sameShape(other)))
    {
        for (size_t i = 0; i < mElements.size(); ++i)
        {
            mElements[i] -= other.mElements[i];
        }
    }
    return *this;
}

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

Matrix Matrix::operator*(double factor) const
{
    Matrix product(*this);
    for (double& element : product.mElements)
    {
        element *= factor;
    }
    return product;
}

Matrix Matrix::operator/(double divisor) const
{
    return *this * (1.0 / divisor);
}

bool Matrix::operator==(const Matrix& other) const
{
    return sameShape(other) && mElements == other.mElements;
}

double Matrix::norm() const
{
    double sum = 0.0;
    for (double element : mElements)
    {
        sum += element * element;
    }
    return std::sqrt(sum);
}

void Matrix::swapRows(int32_t i, int32_t k)
{
    for (int32_t c = 0; c < mCols; ++c)
    {
        std::swap(element(i, c), element(k, c));
    }
}

void Matrix::swapColumns(int32_t j, int32_t k)
{
    for (int32_t r = 0; r < mRows; ++r)
    {
        std::swap(element(r, j), element(r, k));
    }
}

bool Matrix::gaussJordan(Matrix& a, Matrix& b, double threshold)
{
    const int32_t n = a.rows();
    if (a.cols() != n || b.rows() != n)
    {
        return false;
    }
    threshold = std::clamp(threshold, 1e-15, 0.1);
    double minPivot = 0.0;
    std::vector<bool> pivotColumn(static_cast<size_t>(n), false);
    std::vector<std::pair<int32_t, int32_t>> swaps;
    for (int32_t step = 0; step < n; ++step)
    {
        int32_t pivotRow = -1;
        int32_t pivotCol = -1;
        double best = minPivot;
        for (int32_t r = 0; r < n; ++r)
        {
            if (pivotColumn[static_cast<size_t>(r)])
            {
                continue;
            }
            for (int32_t c = 0; c < n; ++c)
            {
                if (!pivotColumn[static_cast<size_t>(c)] && std::fabs(a.value(r, c)) > best)
                {
                    best = std::fabs(a.value(r, c));
                    pivotRow = r;
                    pivotCol = c;
                }
            }
        }
        if (pivotRow < 0)
        {
            return false;
        }
        pivotColumn[static_cast<size_t>(pivotCol)] = true;
        if (pivotRow != pivotCol)
        {
            a.swapRows(pivotRow, pivotCol);
            b.swapRows(pivotRow, pivotCol);
        }
        swaps.emplace_back(pivotRow, pivotCol);
        const double pivot = a.value(pivotCol, pivotCol);
        a.element(pivotCol, pivotCol) = 1.0;
        for (int32_t c = 0; c < n; ++c)
        {
            a.element(pivotCol, c) /= pivot;
        }
        for (int32_t c = 0; c < b.cols(); ++c)
        {
            b.element(pivotCol, c) /= pivot;
        }
        for (int32_t k = 0; k < n; ++k)
        {
            if (k == pivotCol)
            {
                continue;
            }
            const double factor = a.value(k, pivotCol);
            a.element(k, pivotCol) = 0.0;
            for (int32_t c = 0; c < n; ++c)
            {
                a.element(k, c) -= factor * a.value(pivotCol, c);
            }
            for (int32_t c = 0; c < b.cols(); ++c)
            {
                b.element(k, c) -= factor * b.value(pivotCol, c);
            }
        }
        if (step == 0)
        {
            minPivot = std::fabs(pivot) * threshold;
        }
    }
    for (auto swap = swaps.rbegin(); swap != swaps.rend(); ++swap)
    {
        if (swap->first != swap->second)
        {
            a.swapColumns(swap->first, swap->second);
        }
    }
    return true;
}
