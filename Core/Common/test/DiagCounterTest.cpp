/*
 * Checks that a diagnosis counter pairs each added value with the second value in force and drops
 * its oldest values when full.
 */
#include "DiagCounter.h"

#include <gtest/gtest.h>

namespace
{
using Values = std::vector<DiagCounter::Value>;

TEST(DiagCounterTest, EachValueKeepsTheSecondValueSetBeforeIt)
{
    DiagCounter counter("MOCT", 1, 100);
    counter.add(5);
    // Applies to all values added from here on, not just the next one; until it is set, the second
    // value is 0.
    counter.setSecondValue(7);
    counter.add(6);
    counter.add(8);
    EXPECT_EQ((Values{{5, 0}, {6, 7}, {8, 7}}), counter.getValues());
    EXPECT_EQ("MOCT", counter.getName());
}

TEST(DiagCounterTest, TheOldestValuesGoWhenTheRingIsFull)
{
    DiagCounter counter("RING", 0, 0);
    for (int32_t value = 0; value < static_cast<int32_t>(DiagCounter::MAX_VALUES) + 2; ++value)
        counter.add(value);
    const Values values = counter.getValues();
    ASSERT_EQ(DiagCounter::MAX_VALUES, values.size());
    EXPECT_EQ(2, values.front().value);
    EXPECT_EQ(static_cast<int32_t>(DiagCounter::MAX_VALUES) + 1, values.back().value);
}
}  // namespace
