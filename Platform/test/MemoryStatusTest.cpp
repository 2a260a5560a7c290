#include "MemoryStatus.h"

#include <gtest/gtest.h>

TEST(MemoryStatusTest, AvailableIsPartOfTotal)
{
    uint64_t total = 1;
    uint64_t available = 1;
    MemoryStatus::Query(total, available);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
}
