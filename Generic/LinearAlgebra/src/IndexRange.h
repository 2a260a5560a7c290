#pragma once

#include <cstdint>

// The walk over a rectangle of a matrix of rows x cols elements, row by row and left to right, in linear
// (row-major) indices. The rectangle is cut to the matrix: a negative count counts as 0, and rows or
// columns before 0 or past the end are not part of it. Element-wise operations walk the ranges of their
// operands and their target together. A plain value of the walking thread.
class IndexRange
{
public:
    // The whole matrix.
    IndexRange(int32_t rows, int32_t cols) : IndexRange(rows, cols, 0, rows, 0, cols) {}
    IndexRange(int32_t rows, int32_t cols, int32_t firstRow, int32_t rowCount, int32_t firstCol, int32_t colCount);

    int32_t rowCount() const { return mRowCount; }
    int32_t colCount() const { return mColCount; }
    int32_t count() const { return mCount; }
    bool sameShape(const IndexRange& other) const
    {
        return mRowCount == other.mRowCount && mColCount == other.mColCount;
    }

    // The next linear index of the rectangle, or -1 once every element has been visited.
    int32_t next();

private:
    int32_t mCols;
    int32_t mFirstRow = 0;
    int32_t mFirstCol = 0;
    int32_t mRowCount = 0;
    int32_t mColCount = 0;
    int32_t mCount = 0;
    int32_t mRowCursor = 0;
    int32_t mColCursor = 0;
    int32_t mVisited = 0;
};
