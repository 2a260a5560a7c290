#include "EETagFormat.h"
#include "EETagObject.h"
#include "EETagTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// The addresses of the blocks a write of data sends, in order.
std::vector<int32_t> WrittenBlocks(EETagObject& tag, const std::vector<uint8_t>& data)
{
    tag.SetWriteData(1, data.data(), static_cast<int32_t>(data.size()));
    tag.PrepareWrite();
    std::vector<int32_t> addresses;
    int32_t address = 0;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    while (tag.NextWriteBlock(address, bytes, length))
    {
        EXPECT_EQ(tag.GetBlockSize(), length);
        addresses.push_back(address);
    }
    return addresses;
}

// Reads image into the tag as a driver would and answers the bytes used of the result.
int32_t ReadImage(EETagObject& tag, const std::vector<uint8_t>& image, uint8_t& revision)
{
    tag.StartRead();
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    std::vector<int32_t> steps;
    while (tag.NextReadStep(address, data, length))
    {
        std::copy_n(image.begin() + address, length, data);
        steps.push_back(address);
    }
    uint8_t* area = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    tag.GetReadResult(revision, area, capacity, used);
    EXPECT_EQ(tag.GetSize() - tag.GetBlockSize(), capacity);
    std::free(area);
    return used;
}
}  // namespace

TEST(EETagObjectTest, PendingJobsAreServedWriteReadDeactActAndADeactCancelsAnAct)
{
    EETagObject tag(1, "T", 1, 0, 0);
    EXPECT_EQ(EETagObject::NO_JOB, tag.FirstPendingJob());
    tag.RequestJob(EETagObject::JOB_ACT);
    tag.RequestJob(EETagObject::JOB_DEACT);
    EXPECT_FALSE(tag.IsPending(EETagObject::JOB_ACT));
    tag.RequestJob(EETagObject::JOB_ACT);
    EXPECT_TRUE(tag.IsPending(EETagObject::JOB_DEACT));
    tag.RequestJob(EETagObject::JOB_READ);
    tag.RequestJob(EETagObject::JOB_WRITE);
    tag.RequestJob(7);
    std::vector<int32_t> order;
    for (int32_t job = tag.FirstPendingJob(); job != EETagObject::NO_JOB; job = tag.FirstPendingJob())
    {
        order.push_back(job);
        tag.ClearJob(job);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), order);
}

TEST(EETagObjectTest, AWriteSendsTheChangedBlocksOfTheHeaderAndTheUsedDataOnly)
{
    const struct
    {
        int32_t type;
        size_t bytes;
        std::vector<int32_t> blocks;
    } cases[] = {
        {1, 64, {0, 32, 64}},
        {1, 65, {0, 32, 64, 96}},
        {1, 0, {0}},
        {4, 20, {0, 16, 32}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EETagObject tag(1, "T", c.type, 0, 0);
        EXPECT_EQ(c.blocks, WrittenBlocks(tag, std::vector<uint8_t>(c.bytes, 0x11)));
    }
}

TEST(EETagObjectTest, OnlyBlocksThatDifferAreWrittenAgain)
{
    EETagObject tag(1, "T", 1, 0, 0);
    std::vector<uint8_t> data(90, 0x22);
    EXPECT_EQ((std::vector<int32_t>{0, 32, 64, 96}), WrittenBlocks(tag, data));
    EXPECT_TRUE(WrittenBlocks(tag, data).empty());
    // The last user byte: its block, and the header whose CRC changed.
    data.back() = 0x23;
    EXPECT_EQ((std::vector<int32_t>{0, 96}), WrittenBlocks(tag, data));
}

TEST(EETagObjectTest, DataBeyondTheUserAreaIsCut)
{
    EETagObject tag(1, "T", 4, 0, 0);
    const std::vector<uint8_t> data(2040, 0x33);
    EXPECT_EQ(128u, WrittenBlocks(tag, data).size());
    int32_t address = 0;
    uint8_t* header = nullptr;
    int32_t length = 0;
    tag.StartRead();
    ASSERT_TRUE(tag.NextReadStep(address, header, length));
    EXPECT_EQ(2032u, EETagFormat::StoredLength(header));
}

TEST(EETagObjectTest, AReadTakesTheHeaderThenTheUserDataAndRejectsBrokenImages)
{
    const auto valid = [](uint32_t length, uint8_t revision) {
        std::vector<uint8_t> image(128, 0xFF);
        const std::vector<uint8_t> data(length, 0x44);
        EETagFormat::WriteHeader(image.data(), 32, EETagFormat::Crc(data.data(), length), revision, length);
        std::copy(data.begin(), data.end(), image.begin() + 32);
        return image;
    };
    std::vector<uint8_t> flipped = valid(10, 1);
    flipped[35] ^= 0x01;
    std::vector<uint8_t> tooLong = valid(96, 3);
    tooLong[10] = 97;  // one above the user area
    const struct
    {
        const char* name;
        std::vector<uint8_t> image;
        int32_t used;
        uint8_t revision;
    } cases[] = {
        {"valid", valid(10, 1), 10, 1},
        {"blank", std::vector<uint8_t>(128, 0xFF), 0, 0},
        {"flipped bit", flipped, 0, 1},
        {"length above the user area", tooLong, 0, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EETagObject tag(1, "T", 1, 0, 0);
        uint8_t revision = 0xEE;
        EXPECT_EQ(c.used, ReadImage(tag, c.image, revision));
        EXPECT_EQ(c.revision, revision);
    }
}
