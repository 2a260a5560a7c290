/*
 * Cuts a requested rectangle to the matrix once, in the constructor, so that next can step through
 * it without further bounds checks.
 */
#include "IndexRange.h"

#include <algorithm>

namespace
{
// The part of [first, first + count) that lies within [0, size): its start and its length.
void Intersect(int32_t size, int32_t first, int32_t count, int32_t& start, int32_t& length)
{
    const int64_t begin = std::max<int64_t>(first, 0);
    // Summed in 64 bits, since first + count can exceed 32. Size 5, first -2 and count 4 give
    // start 0 and length 2.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + std::max(count, 0), size);
    start = static_cast<int32_t>(begin);
    length = static_cast<int32_t>(std::max<int64_t>(end - begin, 0));
}
} // namespace

IndexRange::IndexRange(int32_t rows, int32_t cols, int32_t firstRow, int32_t rowCount, int32_t firstCol,
                       int32_t colCount)
    : mCols(std::max(cols, 0))
{
    Intersect(std::max(rows, 0), firstRow, rowCount, mFirstRow, mRowCount);
    Intersect(mCols, firstCol, colCount, mFirstCol, mColCount);
    mCount = mRowCount * mColCount;
}

int32_t IndexRange::next()
{
    if (mVisited >= mCount)
    {
        return -1;
    }
    // Rows advance by the full matrix width: column 2 of rows 1 and 2 in a 3 x 4 matrix gives 6,
    // then 10.
    const int32_t index = (mFirstRow + mRowCursor) * mCols + mFirstCol + mColCursor;
    ++mVisited;
    if (++mColCursor == mColCount)
    {
        mColCursor = 0;
        ++mRowCursor;
    }
    return index;
}
