#include "DriverTestBlock.h"
#include "PanicRecorder.h"
#include "TagList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The words of the flat array up to and including its terminating 0.
std::vector<TagList::Word> ArrayWords(const TagList& tags)
{
    std::vector<TagList::Word> words;
    const TagList::Word* word = tags.getArray();
    words.insert(words.end(), word, word + 2);
    for (word += 2; *word != 0; word += 2)
        words.insert(words.end(), word, word + 2);
    words.push_back(0);
    return words;
}
}  // namespace

TEST(TagList, SetKeepsTheFirstValueOfATagAndIgnoresTagZero)
{
    TagList tags(5, 1);
    tags.set(5, 2);
    tags.set(0, 7);
    uint32_t value = 99;
    EXPECT_TRUE(tags.get(5, value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(1u, tags.size());
    EXPECT_FALSE(tags.get(0, value));
    EXPECT_EQ(1u, value);

    TagList empty(0, 7);
    EXPECT_EQ(0u, empty.size());
}

TEST(TagList, ToArrayLaysOutTheResultPairThenTheItemsInTagOrderAndEmptiesTheMap)
{
    TagList tags(7, 70);
    tags.set(3, 30);
    EXPECT_EQ(nullptr, tags.getArray());
    EXPECT_EQ(nullptr, tags.getItems());
    tags.toArray();

    const std::vector<TagList::Word> words = ArrayWords(tags);
    ASSERT_EQ(7u, words.size());
    EXPECT_EQ(1u, words[0]);
    EXPECT_NE(0u, words[1]);
    EXPECT_EQ((std::vector<TagList::Word>{3, 30, 7, 70, 0}), std::vector<TagList::Word>(words.begin() + 2, words.end()));
    EXPECT_EQ(tags.getArray() + 2, tags.getItems());
    EXPECT_EQ(0u, tags.size());
    EXPECT_EQ(0u, tags.getResult());

    tags.fromArray();
    EXPECT_EQ(nullptr, tags.getArray());
    uint32_t value = 0;
    EXPECT_TRUE(tags.get(3, value));
    EXPECT_EQ(30u, value);
    EXPECT_TRUE(tags.get(7, value));
    EXPECT_EQ(70u, value);
    EXPECT_EQ(2u, tags.size());
}

TEST(TagList, TheResultIsTheWordTheBiosPointsTheResultFieldAt)
{
    TagList tags(2, 20);
    tags.toArray();
    // What a bios does: the leading pair names the result pointer field, which it sets to its answer.
    uint32_t biosResult = 0x1234;
    auto* resultField = reinterpret_cast<uint32_t**>(tags.getArray()[1]);
    *resultField = &biosResult;
    EXPECT_EQ(0x1234u, tags.getResult());
    biosResult = 0x4321;
    tags.fromArray();
    biosResult = 0;
    EXPECT_EQ(0x4321u, tags.getResult());

    // A new conversion clears the result pointer: the result follows the new array until it is set.
    tags.toArray();
    EXPECT_EQ(0u, tags.getResult());
    tags.fromArray();
    EXPECT_EQ(0x4321u, tags.getResult());
}

TEST(TagList, FromArrayWithoutArrayPanicsAndLeavesTheMapAlone)
{
    PanicRecorder panics;
    TagList tags(4, 40);
    tags.fromArray();
    EXPECT_EQ(std::vector<std::string>{"Array pointer is NULL"}, panics.Texts());
    EXPECT_EQ(1u, tags.size());
}

TEST(TagList, ArrayItemsComeBackWithoutReplacingItemsSetMeanwhile)
{
    TagList tags(9, 90);
    tags.toArray();
    tags.set(9, 1);
    tags.set(8, 80);
    tags.fromArray();
    uint32_t value = 0;
    EXPECT_TRUE(tags.get(9, value));
    EXPECT_EQ(1u, value);
    EXPECT_TRUE(tags.get(8, value));
    EXPECT_EQ(80u, value);
}

TEST(TagList, AConversionReplacesAnEarlierArray)
{
    TagList tags(1, 10);
    tags.toArray();
    tags.set(6, 60);
    tags.toArray();
    EXPECT_EQ((std::vector<TagList::Word>{6, 60, 0}),
              std::vector<TagList::Word>(tags.getItems(), tags.getItems() + 3));
}

using TagListDump = DriverTestBlock;

TEST_F(TagListDump, DumpsTheArrayAndTheMapLineByLine)
{
    TraceOn("DriverTagListTrace");
    InBlock([] {
        TagList tags(7, 70);
        tags.set(3, 4000000000u);
        tags.dumpMap();
        tags.toArray();
        tags.dumpArray();
        tags.dumpMap();
    });
    EXPECT_EQ((std::vector<std::string>{"TagMap:", "3: 4000000000", "7: 70", "TagList:", "3: 4000000000", "7: 70",
                                        "TagMap:"}),
              Lines());
}

TEST_F(TagListDump, NoLinesWhileTheScopeIsOff)
{
    InBlock([] {
        TagList tags(7, 70);
        tags.dumpMap();
    });
    EXPECT_EQ(std::vector<std::string>{}, Lines());
}
