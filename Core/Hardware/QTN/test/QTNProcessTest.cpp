/*
 * Checks the static lookup from internal event numbers to line names, which needs no block or
 * started process.
 */
#include "QTNProcess.h"

#include <gtest/gtest.h>

namespace
{
TEST(QTNProcessTest, EachInternalEventConcernsItsLine)
{
    const struct
    {
        int32_t number;
        const char* line;
    } rows[] = {{29, "QTNReady"},         {30, "QTNReady"},   {31, "QTNReady"}, {32, "QTNReady"},
                {33, "QTNShutdown"},      {35, "QTNShutdown"}, {36, "QTNStartRequest"},
                {37, "QTNPrepare"},       {38, "QTNStart"},   {39, "QTNStop"}};
    for (const auto& row : rows)
        EXPECT_STREQ(row.line, QTNProcess::lineForEvent(row.number)) << row.number;
    // The numbers just outside the table, 28 and 40, and the gap at 34 belong to no line and give
    // null.
    for (int32_t number : {28, 34, 40})
        EXPECT_EQ(nullptr, QTNProcess::lineForEvent(number)) << number;
}
}  // namespace
