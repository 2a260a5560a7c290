/*
 * Checks that cycle-time handles write into one buffer per block, chosen by the block where the
 * handle was made and not by where it is used. The fixture sets up two blocks; the tests make
 * handles inside them through InBlock, then enter values from their own thread and read each
 * block's entries as text.
 */
#include "DiagCycleTime.h"

#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using Strings = std::vector<std::string>;

class DiagCycleTimeTest : public ::testing::Test
{
protected:
    DiagCycleTimeTest()
        : blockA(OSUtil::CreateBlock("CycleTimeBlockA", 0, "", true)),
          blockB(OSUtil::CreateBlock("CycleTimeBlockB", 0, "", true))
    {
        // Emptied up front so that a test sees only its own entries.
        for (int32_t block : {blockA, blockB})
            InBlock(block, [] { DiagCycleTime().clear(); });
    }
    ~DiagCycleTimeTest() override
    {
        OSUtil::KillBlock(blockA);
        OSUtil::KillBlock(blockB);
    }
    // Returns after body has finished, so body can fill the caller's pointers by reference.
    static void InBlock(int32_t block, const std::function<void()>& body)
    {
        FunctionProcess runner("CycleTimeRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }

    const int32_t blockA;
    const int32_t blockB;
};

TEST_F(DiagCycleTimeTest, TheHandlesOfABlockFeedItsOneBufferAsNameCommaValue)
{
    std::unique_ptr<DiagCycleTime> first;
    std::unique_ptr<DiagCycleTime> second;
    std::unique_ptr<DiagCycleTime> other;
    InBlock(blockA, [&] {
        first = std::make_unique<DiagCycleTime>();
        second = std::make_unique<DiagCycleTime>();
    });
    InBlock(blockB, [&] { other = std::make_unique<DiagCycleTime>(); });
    first->enter("Line low", 3);
    second->enter("sync", 100);
    other->enter("synp", 0);
    first->enter("Line low", -5);
    EXPECT_EQ((Strings{"Line low, 3", "sync, 100", "Line low, -5"}), DiagCycleTime::entriesOfBlock(blockA));
    EXPECT_EQ((Strings{"synp, 0"}), DiagCycleTime::entriesOfBlock(blockB));

    // Entries made through first vanish as well, because the buffer belongs to the block and not
    // to a handle.
    second->clear();
    EXPECT_EQ((Strings{}), DiagCycleTime::entriesOfBlock(blockA)) << "a clear empties the block's buffer";
    EXPECT_EQ((Strings{"synp, 0"}), DiagCycleTime::entriesOfBlock(blockB));
}

TEST_F(DiagCycleTimeTest, TheOldestEntriesGoWhenTheBufferIsFull)
{
    std::unique_ptr<DiagCycleTime> marks;
    InBlock(blockA, [&] { marks = std::make_unique<DiagCycleTime>(); });
    // Enters 0 to 61 with room for 60, so 0 and 1 fall out and "mark, 2" leads.
    for (int32_t value = 0; value < static_cast<int32_t>(DiagCycleTime::MAX_ENTRIES) + 2; ++value)
        marks->enter("mark", value);
    const Strings entries = DiagCycleTime::entriesOfBlock(blockA);
    ASSERT_EQ(DiagCycleTime::MAX_ENTRIES, entries.size());
    EXPECT_EQ("mark, 2", entries.front());
    EXPECT_EQ("mark, 61", entries.back());
}
}  // namespace
