/*
 * Checks a ring of integers between two inclusive ends, where values past one end come back in at
 * the other. Tables pair ends and inputs with worked results for assignment and for distances,
 * while the step tests carry one object from line to line, so their order matters. A final test
 * takes all of int32 as the ring, where wrapping falls together with arithmetic modulo 2^32.
 */
#include "CyclicInt.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CyclicIntTest, AssignmentWrapsIntoTheRange)
{
    // The ring has last - first + 1 values, 3200 for -1600..1599. INT32_MIN lies 2147482048 below
    // -1600, which leaves 448 modulo 3200, so the result is -1600 + 3200 - 448 = 1152.
    const struct
    {
        int32_t first, last, assigned, expected;
    } cases[] = {
        {1, 6, 0, 6},     {1, 6, -5, 1},    {1, 6, 7, 1},     {1, 6, 13, 1},    {1, 6, 1, 1},
        {1, 6, 6, 6},     {1, 6, -6, 6},    {0, 9, 25, 5},    {0, 9, -1, 9},    {0, 9, -10, 0},
        {-1600, 1599, 1600, -1600},         {-1600, 1599, -1601, 1599},         {-25600, 25599, 51200, 0},
        {-1600, 1599, INT32_MIN, 1152},       {-1600, 1599, INT32_MAX, -1153},
        {5, 5, 17, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " = " << c.assigned);
        CyclicInt ring(c.first, c.last);
        EXPECT_EQ(c.first, ring.Value());
        ring = c.assigned;
        EXPECT_EQ(c.expected, ring.Value());
    }
}

TEST(CyclicIntTest, StepsWrapAndPlusMinusLeaveTheObject)
{
    CyclicInt ring(0, 9, 2);
    EXPECT_EQ(5, (ring - 7).Value());
    EXPECT_EQ(1, (ring + 9).Value());
    EXPECT_EQ(2, ring.Value());
    ring -= 7;
    EXPECT_EQ(5, ring.Value());
    ring += 123;
    EXPECT_EQ(8, ring.Value());
    // Steps by the largest amounts do not overflow on the way.
    ring += INT32_MAX;
    EXPECT_EQ(5, ring.Value());
    // Subtracting INT32_MIN adds 2147483648, which int32 cannot hold: 5 + 2147483648 leaves 3
    // modulo 10.
    ring -= INT32_MIN;
    EXPECT_EQ(3, ring.Value());
}

TEST(CyclicIntTest, ValueGivenToTheConstructorIsKeptUntilTheFirstWrap)
{
    CyclicInt ring(1, 6, 9);
    EXPECT_EQ(9, ring.Value());
    const CyclicInt copy = ring;
    EXPECT_EQ(9, copy.Value());
    EXPECT_EQ(4, (ring + 1).Value());
    // Even a step of zero wraps: 9 lies 8 above the first value, and 8 modulo 6 is 2, giving 3.
    ring += 0;
    EXPECT_EQ(3, ring.Value());
}

TEST(CyclicIntTest, DistanceToTakesTheShortWay)
{
    const struct
    {
        int32_t first, last, from, target, distance, backwards, forwards;
    } cases[] = {
        {1, 6, 1, 3, 2, -4, 2},
        {1, 6, 1, 6, -1, -1, 5},
        {1, 6, 1, 4, 3, -3, 3}, // a tie keeps the direct difference
        {1, 6, 4, 1, -3, -3, 3},
        {1, 6, 6, 1, 1, -5, 1},
        {1, 6, 2, 2, 0, 0, 0},
        {1, 6, 1, 9, 2, -4, 2},  // the target is wrapped first
        {1, 6, 1, -1, -2, -2, 4},
        {0, 9, 0, 5, 5, -5, 5},
        {0, 9, 0, 6, -4, -4, 6},
        {-1600, 1599, 1599, -1600, 1, -3199, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " from " << c.from << " to " << c.target);
        const CyclicInt ring(c.first, c.last, c.from);
        EXPECT_EQ(c.distance, ring.DistanceTo(c.target));
        EXPECT_EQ(c.backwards, ring.DirectedDistanceTo(c.target, true));
        EXPECT_EQ(c.forwards, ring.DirectedDistanceTo(c.target, false));
        // A target counts as reached when the short way to it is zero or leads backwards.
        EXPECT_EQ(c.distance <= 0, ring.IsReached(c.target));
    }
}

TEST(CyclicIntTest, TheFullRangeNeverWraps)
{
    CyclicInt position(INT32_MIN, INT32_MAX);
    EXPECT_EQ(INT32_MIN, position.Value());
    position = 123456789;
    EXPECT_EQ(123456789, position.Value());
    position = -5;
    EXPECT_EQ(-5, position.Value());
    EXPECT_EQ(1005, position.DistanceTo(1000));
    EXPECT_EQ(-995, position.DistanceTo(-1000));
    // Asking for the backward way still gives the plain difference here, since a turn of 2^32
    // cannot be taken off in int32.
    EXPECT_EQ(1005, position.DirectedDistanceTo(1000, true));
    EXPECT_TRUE(position.IsReached(-6));
    EXPECT_FALSE(position.IsReached(-4));
    // Past the ends of int32 the value and the distances run on modulo 2^32.
    position = INT32_MAX;
    position += 1;
    EXPECT_EQ(INT32_MIN, position.Value());
    EXPECT_EQ(-1, position.DistanceTo(INT32_MAX));
}
