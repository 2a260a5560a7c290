#include "BlockMap/BlockMap.h"

#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Record
{
    std::string name;
    std::string directory;
    bool flag = false;
};

std::vector<int32_t> occupiedBlocks(const BlockMap<int>& map)
{
    std::vector<int32_t> blocks;
    for (int index = 0; index < BlockMap<int>::SLOT_COUNT; ++index)
        if (map.SlotAt(index).block != BlockMap<int>::FREE_BLOCK)
            blocks.push_back(map.SlotAt(index).block);
    return blocks;
}
} // namespace

TEST(BlockMapTest, NewMapHoldsNoBlock)
{
    PanicRecorder panics;
    BlockMap<int*> map;
    for (int32_t block : {0, 1, 2, 99, 0x7fffffff, -1})
        EXPECT_FALSE(map.Contains(block)) << block;
    EXPECT_EQ(nullptr, map.Get(2));
    EXPECT_EQ(std::vector<std::string>{"Block not found"}, panics.Texts());
    EXPECT_NE(std::string::npos, panics.Reports()[0].file.find("BlockMap.h"));
}

TEST(BlockMapTest, HundredBlocksFillTheMap)
{
    PanicRecorder panics;
    BlockMap<int> map;
    for (int32_t block = 1; block <= 100; ++block)
        map.Insert(block, static_cast<int>(block) * 10);
    EXPECT_TRUE(panics.Texts().empty());
    map.Insert(101, 1010);
    EXPECT_EQ(std::vector<std::string>{"Too many blocks"}, panics.Texts());
    EXPECT_FALSE(map.Contains(101));
    for (int32_t block = 1; block <= 100; ++block)
    {
        EXPECT_EQ(block, map.SlotAt(block - 1).block);
        EXPECT_EQ(block * 10, map.Get(block));
    }
}

TEST(BlockMapTest, InsertTakesTheLowestFreeSlot)
{
    PanicRecorder panics;
    BlockMap<int> map;
    map.Insert(1, 10);
    map.Insert(2, 20);
    map.Remove(1);
    map.Insert(3, 30);
    EXPECT_EQ((std::vector<int32_t>{3, 2}), occupiedBlocks(map));
    EXPECT_EQ(30, map.Get(3));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(BlockMapTest, SecondEntryOfABlockShowsAfterTheFirstIsRemoved)
{
    PanicRecorder panics;
    BlockMap<int> map;
    map.Insert(7, 1);
    map.Insert(7, 2);
    EXPECT_EQ((std::vector<int32_t>{7, 7}), occupiedBlocks(map));
    EXPECT_EQ(1, map.Get(7));
    map.Set(7, 5);
    EXPECT_EQ(5, map.SlotAt(0).value);
    EXPECT_EQ(2, map.SlotAt(1).value);
    map.Get(7) = 6;
    EXPECT_EQ(6, map.SlotAt(0).value);
    map.Remove(7);
    EXPECT_EQ(2, map.Get(7));
    map.Remove(7);
    EXPECT_FALSE(map.Contains(7));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(BlockMapTest, RemovedSlotIsCleared)
{
    PanicRecorder panics;
    int first = 0;
    BlockMap<int*> map;
    map.Insert(4, &first);
    map.Remove(4);
    EXPECT_EQ(BlockMap<int*>::FREE_BLOCK, map.SlotAt(0).block);
    EXPECT_EQ(nullptr, map.SlotAt(0).value);
    int second = 0;
    map.Insert(5, &second);
    EXPECT_EQ(&second, map.Get(5));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(BlockMapTest, UnknownBlockNeverAnswersAnotherBlocksValue)
{
    PanicRecorder panics;
    int first = 1;
    int second = 2;
    BlockMap<int*> map;
    map.Insert(1, &first);
    map.Insert(2, &second);
    int*& missing = map.Get(3);
    EXPECT_EQ(nullptr, missing);
    missing = &second;
    EXPECT_EQ(&first, map.Get(1));
    EXPECT_EQ(nullptr, map.Get(3));
    map.Set(3, &second);
    map.Remove(3);
    EXPECT_EQ(&first, map.Get(1));
    EXPECT_EQ(&second, map.Get(2));
    EXPECT_EQ(std::vector<std::string>(4, "Block not found"), panics.Texts());
}

TEST(BlockMapTest, FreeMarkIsNoBlock)
{
    PanicRecorder panics;
    BlockMap<int> map;
    map.Insert(1, 10);
    EXPECT_FALSE(map.Contains(-1));
    EXPECT_EQ(0, map.Get(-1));
    map.Set(-1, 5);
    map.Remove(-1);
    EXPECT_EQ((std::vector<int32_t>{1}), occupiedBlocks(map));
    EXPECT_EQ(10, map.Get(1));
    EXPECT_EQ(std::vector<std::string>(3, "Block not found"), panics.Texts());
}

TEST(BlockMapTest, CopyTakesEverySlot)
{
    BlockMap<Record> map;
    map.Insert(2, {"core", "dir/sub", true});
    map.Insert(3, {"other", "", false});
    map.Remove(2);
    BlockMap<Record> copy(map);
    EXPECT_EQ(BlockMap<Record>::FREE_BLOCK, copy.SlotAt(0).block);
    EXPECT_EQ(3, copy.SlotAt(1).block);
    EXPECT_EQ("other", copy.Get(3).name);
    copy.Get(3).name = "changed";
    EXPECT_EQ("other", map.Get(3).name);
}

TEST(BlockMapTest, DestroyingAMapLeavesItsObjects)
{
    struct Counted
    {
        explicit Counted(int& alive) : alive(alive) { ++alive; }
        ~Counted() { --alive; }
        int& alive;
    };
    int alive = 0;
    Counted object(alive);
    {
        BlockMap<Counted*> map;
        map.Insert(1, &object);
    }
    EXPECT_EQ(1, alive);
}
