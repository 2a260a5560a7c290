/*
 * Checks the pool of 16-bit socket numbers, which has a local block from 0xF800 to 0xFFFF and a
 * remote block of 2048 numbers that begins at the own node times 0x800. A cursor goes round each
 * block, so a freed number is not handed out again until the cursor comes back to it.
 */
#include "AsyncTraceLines.h"
#include "SocketNumberPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(SocketNumberPoolTest, LocalNumbersInOrderWrapAndExhaust)
{
    SocketNumberPool pool(0);
    // The four special numbers 0xFFFC to 0xFFFF count as in use from the start. With the 2044
    // numbers from 0xF800 to 0xFFFB that makes the 2048 of a full block.
    EXPECT_EQ(4, pool.localCount());
    EXPECT_EQ(0xF800, pool.allocLocal());
    EXPECT_EQ(0xF801, pool.allocLocal());
    for (uint16_t expected = 0xF802; expected <= 0xFFFB; ++expected)
        ASSERT_EQ(expected, pool.allocLocal());
    EXPECT_EQ(2048, pool.localCount());
    EXPECT_EQ(SocketNumberPool::NONE, pool.allocLocal());
    pool.free(0xF801);
    pool.free(0xF900);
    // Cyclic order: the cursor passes the special numbers and finds the lowest freed one first.
    EXPECT_EQ(0xF801, pool.allocLocal());
    EXPECT_EQ(0xF900, pool.allocLocal());
    EXPECT_EQ(SocketNumberPool::NONE, pool.allocLocal());
}

TEST(SocketNumberPoolTest, FreedNumberComesBackOnlyAfterTheOthers)
{
    SocketNumberPool pool(0);
    EXPECT_EQ(0xF800, pool.allocLocal());
    pool.free(0xF800);
    EXPECT_EQ(0xF801, pool.allocLocal());
}

TEST(SocketNumberPoolTest, FreeIgnoresSpecialAndForeignNumbers)
{
    SocketNumberPool pool(3);
    for (uint16_t special : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF})
        pool.free(special);
    EXPECT_EQ(4, pool.localCount());
    EXPECT_EQ(0x1800, pool.allocRemote());
    EXPECT_EQ(0x1801, pool.allocRemote());
    // 0x2000 is the first number of node 4, not of node 3, so both counted numbers stay.
    pool.free(0x2000);
    EXPECT_EQ(2, pool.remoteCount());
    pool.free(0x1800);
    EXPECT_EQ(1, pool.remoteCount());
}

TEST(SocketNumberPoolTest, SetOwnNode)
{
    SocketNumberPool pool(3);
    pool.allocRemote();
    // An unchanged node keeps the numbers in use.
    EXPECT_TRUE(pool.setOwnNode(3));
    EXPECT_EQ(1, pool.remoteCount());
    EXPECT_EQ(0x1801, pool.allocRemote());
    // A different node drops the remote numbers in use and moves the block: 5 * 0x800 is 0x2800.
    EXPECT_TRUE(pool.setOwnNode(5));
    EXPECT_EQ(0, pool.remoteCount());
    EXPECT_EQ(0x2800, pool.allocRemote());
}

TEST(SocketNumberPoolTest, NodeOfTheLocalBlockIsRefused)
{
    AsyncTraceLines lines({"TavokSckPool"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    SocketNumberPool pool(2);
    pool.allocRemote();
    // 31 * 0x800 would be 0xF800, the start of the local block. The refusal must leave node, count
    // and cursor alone, so the next number is 0x1001.
    EXPECT_FALSE(pool.setOwnNode(31));
    EXPECT_EQ(2, pool.getOwnNode());
    EXPECT_EQ(1, pool.remoteCount());
    EXPECT_EQ(0x1001, pool.allocRemote());
    EXPECT_EQ(std::vector<std::string>{"WARNING: TavokSckPool, node 31 refused, its socket numbers are the local ones"},
              lines.Lines());
    // A remote number can never be one of the local block.
    SocketNumberPool fresh(31);
    // Constructed with node 31, the pool falls back to the block that starts at 0.
    EXPECT_EQ(0x0000, fresh.allocRemote());
}
} // namespace
