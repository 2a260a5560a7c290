/*
 * Checks how a diagnosis buffer formats its entries, cuts long ones and drops the oldest when it
 * is full, as seen through getEntries().
 */
#include "DiagBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(DiagBufferTest, EntriesTakeTheLineFormatOrTheGivenOne)
{
    DiagBuffer buffer("INST", "%s, %d, %s");
    // A null format selects the line format given to the constructor; another format applies to
    // that one call.
    buffer.enter(nullptr, "core", 7, "MNEM 1");
    buffer.enter("%d-%d", 1, 2);
    EXPECT_EQ("INST", buffer.getName());
    EXPECT_EQ((std::vector<std::string>{"core, 7, MNEM 1", "1-2"}), buffer.getEntries());
}

TEST(DiagBufferTest, LongEntriesAreCutAndTheOldestEntriesGo)
{
    DiagBuffer buffer("REPL", "%s");
    buffer.enter(nullptr, std::string(3000, 'x').c_str());
    ASSERT_EQ(1u, buffer.getEntries().size());
    EXPECT_EQ(std::string(DiagBuffer::MAX_ENTRY_LENGTH, 'x'), buffer.getEntries()[0]);
    // MAX_ENTRIES further entries push out exactly the long one, so "0" comes first afterwards.
    for (size_t i = 0; i < DiagBuffer::MAX_ENTRIES; ++i)
        buffer.enter("%zu", i);
    const std::vector<std::string> entries = buffer.getEntries();
    ASSERT_EQ(DiagBuffer::MAX_ENTRIES, entries.size());
    EXPECT_EQ("0", entries.front());
    EXPECT_EQ(std::to_string(DiagBuffer::MAX_ENTRIES - 1), entries.back());
}

TEST(DiagBufferTest, ABufferKeepsItsNumberOfEntriesBroughtIntoRange)
{
    // A request for 0 entries is raised to 1, and one above the maximum is lowered to it.
    const struct
    {
        size_t asked;
        size_t kept;
    } cases[] = {{3, 3}, {0, 1}, {DiagBuffer::MAX_ENTRIES + 1, DiagBuffer::MAX_ENTRIES}};
    for (const auto& each : cases)
    {
        DiagBuffer buffer("RING", "%zu", DiagBuffer::STORAGE_RAM, each.asked, 0, 4);
        EXPECT_EQ(each.kept, buffer.getEntryCount());
        // Enters two more than fit. With 3 kept, 0 to 4 go in and 2, 3, 4 remain; with 1 kept, 2
        // is both first and last.
        for (size_t i = 0; i < each.kept + 2; ++i)
            buffer.enter(nullptr, i);
        const std::vector<std::string> entries = buffer.getEntries();
        ASSERT_EQ(each.kept, entries.size()) << each.asked;
        EXPECT_EQ(std::to_string(2), entries.front()) << each.asked;
        EXPECT_EQ(std::to_string(each.kept + 1), entries.back()) << each.asked;
    }
}

TEST(DiagBufferTest, ABufferOfSevenEntriesKeepsTheLatestSeven)
{
    DiagBuffer buffer("LAST", "%s", 7);
    for (int i = 0; i < 10; ++i)
        buffer.enter("%d", i);
    EXPECT_EQ((std::vector<std::string>{"3", "4", "5", "6", "7", "8", "9"}), buffer.getEntries());
}
}  // namespace
