/*
 * Checks that diagnosis buffers with FLASH or NVRAM storage find their entries again after the
 * buffer object is gone. The storage tests fill a buffer, look at the kept bytes, then make
 * another buffer of the same name and compare what it starts with. FLASH content sits in a file
 * under a test root, NVRAM content in MemoryBlocks, which is installed in a service slot; both are
 * declared ahead of the buffers that use them.
 */
#include "DiagBuffer.h"
#include "DiagNvramBlocks.h"
#include "FileSystemTestRoot.h"
#include "ServiceSlot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// The lines of a kept FLASH file without their time stamps, and whether each had one.
Texts FileTexts(const std::string& content)
{
    Texts texts;
    size_t start = 0;
    while (start < content.size())
    {
        const size_t end = content.find('\n', start);
        // For a last line without a newline end is npos, and substr clips the huge count to what
        // is left.
        const std::string line = content.substr(start, end - start);
        // Only the first ", " ends the stamp, so commas within the text stay. A line without one
        // is reported and kept whole.
        const size_t comma = line.find(", ");
        EXPECT_NE(std::string::npos, comma) << line;
        EXPECT_NE(std::string::npos, line.find_first_of("0123456789")) << line;
        texts.push_back(comma == std::string::npos ? line : line.substr(comma + 2));
        start = end == std::string::npos ? content.size() : end + 1;
    }
    return texts;
}

TEST(DiagBufferStorageTest, AFlashBufferKeepsItsLatestEntriesInItsFileAndStartsWithThem)
{
    FileSystemTestRoot root;
    {
        DiagBuffer buffer("PANIC", "%s", DiagBuffer::STORAGE_FLASH, 3, 1, 4);
        EXPECT_TRUE(root.HostExists("FLASH/Diag/Buf/FPANIC"));
        EXPECT_TRUE(buffer.getEntries().empty());
        for (const char* text : {"A", "B", "C", "D"})
            buffer.enter(nullptr, text);
        EXPECT_EQ((Texts{"B", "C", "D"}), buffer.getEntries());
        EXPECT_EQ((Texts{"B", "C", "D"}), FileTexts(root.Read("FLASH/Diag/Buf/FPANIC")));
    }
    // The first buffer ended with its scope, so these entries can come only from the file.
    DiagBuffer again("PANIC", "%s", DiagBuffer::STORAGE_FLASH, 3, 1, 4);
    EXPECT_EQ((Texts{"B", "C", "D"}), again.getEntries());
    // A long text is kept as a line of 255 characters, time stamp included.
    again.enter(nullptr, std::string(300, 'x').c_str());
    const std::string content = root.Read("FLASH/Diag/Buf/FPANIC");
    // The search starts ahead of the closing newline and so finds the one before the last line.
    // 255 characters and the newline make the 256 expected below.
    const std::string last = content.substr(content.rfind('\n', content.size() - 2) + 1);
    EXPECT_EQ(256u, last.size());
    // In memory the entry keeps all 300 characters; only the line in the file is cut.
    EXPECT_EQ((Texts{"C", "D", std::string(300, 'x')}), again.getEntries());
}

// Non-volatile blocks in memory that outlive the buffers: a block allocated again gets its kept bytes.
class MemoryBlocks final : public DiagNvramBlocks
{
public:
    // A handle is an index into blocks. For a known name the old handle comes back and size and
    // initial are ignored, which is how a second buffer meets the first one's bytes.
    int32_t allocate(const std::string& name, uint32_t size, const void* initial) override
    {
        auto found = handles.find(name);
        if (found != handles.end())
            return found->second;
        const auto* bytes = static_cast<const uint8_t*>(initial);
        blocks.emplace_back(bytes, bytes + size);
        handles[name] = static_cast<int32_t>(blocks.size() - 1);
        return handles[name];
    }
    bool read(int32_t handle, void* destination, uint32_t size) override
    {
        // The size must not exceed the one the block was allocated with; at() throws for an
        // unknown handle.
        std::memcpy(destination, blocks.at(handle).data(), size);
        return true;
    }
    bool write(int32_t handle, const void* source, uint32_t size) override
    {
        std::memcpy(blocks.at(handle).data(), source, size);
        return true;
    }
    // The reference shows a buffer's writes at once, but holds only until allocate adds another
    // block, which can move the existing ones.
    std::vector<uint8_t>& Block(const std::string& name) { return blocks.at(handles.at(name)); }

private:
    std::map<std::string, int32_t> handles;
    std::vector<std::vector<uint8_t>> blocks;
};

// The text in slot index of a buffer's block with slots of slotLength bytes.
std::string SlotText(std::vector<uint8_t>& block, size_t index, size_t slotLength)
{
    // Four bytes for the next slot and four for the time precede the slots: slot 2 of 19 bytes
    // starts at 8 + 38 = 46. strnlen stops at the slot's end, as a full slot has no closing zero.
    const auto* slot = reinterpret_cast<const char*>(block.data() + 8 + index * slotLength);
    return std::string(slot, strnlen(slot, slotLength));
}

TEST(DiagBufferStorageTest, AnNvramBufferWritesItsSlotsInTurnAndStartsWithThemInOrder)
{
    MemoryBlocks memory;
    const ServiceSlot<DiagNvramBlocks>::ScopedInstall install(&memory);
    {
        // Time-stamp mode 1 (none), entry size 18: slots of 19 bytes after the next slot and the time.
        DiagBuffer buffer("TON", "%u,%u,%u", DiagBuffer::STORAGE_NVRAM, 3, 1, 18);
        std::vector<uint8_t>& block = memory.Block("DiagTON");
        ASSERT_EQ(8u + 3u * 19u, block.size());
        EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 0}), std::vector<uint8_t>(block.begin(), block.begin() + 4));
        buffer.enter(nullptr, 1u, 2u, 0u);
        // The first entry goes to the last slot, the second to slot 0.
        EXPECT_EQ("1,2,0", SlotText(block, 2, 19));
        buffer.enter(nullptr, 7u, 4u, 3u);
        EXPECT_EQ("7,4,3", SlotText(block, 0, 19));
        EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), std::vector<uint8_t>(block.begin(), block.begin() + 4));
        EXPECT_NE(0u, static_cast<uint32_t>(block[4] | block[5] << 8 | block[6] << 16 | block[7] << 24));
    }
    DiagBuffer again("TON", "%u,%u,%u", DiagBuffer::STORAGE_NVRAM, 3, 1, 18);
    // The next slot is 1, so the order by age is slot 1, still empty, then 2, then 0.
    EXPECT_EQ((Texts{"1,2,0", "7,4,3"}), again.getEntries());
    // A line longer than its slot is kept cut to the slot.
    again.enter("%s", std::string(40, 'y').c_str());
    again.enter("%s", "z");
    // The two lines went to slots 1 and 2, the second over "1,2,0". The next slot is 0 again, so
    // "7,4,3" is the oldest.
    DiagBuffer third("TON", "%u,%u,%u", DiagBuffer::STORAGE_NVRAM, 3, 1, 18);
    EXPECT_EQ((Texts{"7,4,3", std::string(19, 'y'), "z"}), third.getEntries());
}

TEST(DiagBufferStorageTest, TimeStampsOfNvramSlotsAreTakenOffAgain)
{
    MemoryBlocks memory;
    const ServiceSlot<DiagNvramBlocks>::ScopedInstall install(&memory);
    {
        DiagBuffer seconds("SEC", "%s", DiagBuffer::STORAGE_NVRAM, 2, 0, 40);
        DiagBuffer milliseconds("MSEC", "%s", DiagBuffer::STORAGE_NVRAM, 2, 2, 40);
        // The comma inside the text shows that no more than the stamp is taken off.
        seconds.enter(nullptr, "one, two");
        milliseconds.enter(nullptr, "three");
        const std::string secondsSlot = SlotText(memory.Block("DiagSEC"), 1, 41);
        EXPECT_EQ(", one, two", secondsSlot.substr(secondsSlot.find(','))) << secondsSlot;
        // Seconds, then the milliseconds in three digits.
        const std::string msSlot = SlotText(memory.Block("DiagMSEC"), 1, 41);
        // The stamp itself holds a ", " in this mode: three digits start 2 characters after it,
        // and the separator before the text starts at 5.
        const size_t first = msSlot.find(", ");
        ASSERT_NE(std::string::npos, first) << msSlot;
        EXPECT_EQ(std::string::npos, msSlot.substr(first + 2, 3).find_first_not_of("0123456789")) << msSlot;
        EXPECT_EQ(", three", msSlot.substr(first + 5)) << msSlot;
    }
    EXPECT_EQ(Texts{"one, two"}, DiagBuffer("SEC", "%s", DiagBuffer::STORAGE_NVRAM, 2, 0, 40).getEntries());
    EXPECT_EQ(Texts{"three"}, DiagBuffer("MSEC", "%s", DiagBuffer::STORAGE_NVRAM, 2, 2, 40).getEntries());
}

TEST(DiagBufferStorageTest, WithoutNonVolatileBlocksAnNvramBufferKeepsItsEntriesInRam)
{
    const ServiceSlot<DiagNvramBlocks>::ScopedInstall none(nullptr);
    DiagBuffer buffer("TON", "%s", DiagBuffer::STORAGE_NVRAM, 3, 1, 18);
    buffer.enter(nullptr, "x");
    EXPECT_EQ(Texts{"x"}, buffer.getEntries());
}
}  // namespace
