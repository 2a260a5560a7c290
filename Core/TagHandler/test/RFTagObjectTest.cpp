#include "Checksum.h"
#include "PanicRecorder.h"
#include "RFTagObject.h"
#include "TagBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int32_t HITAG2 = 2;  // mask
constexpr int32_t HITAG1 = 1;

// A transponder's memory of the image size with a valid header over the user data.
std::vector<uint8_t> Image(size_t size, uint32_t id, const std::vector<uint8_t>& user)
{
    std::vector<uint8_t> image(size, 0);
    TagBytes::PutBigEndian(&image[0], id, 4);
    TagBytes::PutBigEndian(&image[4], Crc16(user.data(), user.size(), 0), 2);
    image[6] = 3;
    TagBytes::PutBigEndian(&image[7], static_cast<uint32_t>(user.size()), 4);
    std::fill(image.begin() + 11, image.begin() + 16, 0xFF);
    std::copy(user.begin(), user.end(), image.begin() + 16);
    return image;
}

struct Piece
{
    int32_t address;
    int32_t length;
    bool operator==(const Piece&) const = default;
};

// Reads the memory as a driver would, read after read of the same content; the pieces asked for.
std::vector<Piece> Read(RFTagObject& tag, const std::vector<uint8_t>& memory)
{
    tag.StartRead();
    std::vector<Piece> pieces;
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    while (tag.ReadStep(address, data, length))
    {
        std::copy_n(memory.begin() + address * 16, length, data);
        pieces.push_back({address, length});
    }
    return pieces;
}

// The blocks a write of user sends.
std::vector<int32_t> Write(RFTagObject& tag, const std::vector<uint8_t>& user)
{
    tag.SetWriteData(3, user.data(), static_cast<int32_t>(user.size()));
    tag.PrepareWrite();
    std::vector<int32_t> blocks;
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    while (tag.NextWriteBlock(address, data, length))
    {
        EXPECT_EQ(16, length);
        blocks.push_back(address);
    }
    return blocks;
}
}  // namespace

TEST(RFTagObjectTest, AReadTakesPiecesOfAtMost96BytesUpToTheUserData)
{
    const struct
    {
        uint8_t mask;
        size_t used;
        std::vector<Piece> pieces;
    } cases[] = {
        {HITAG2, 300, {{0, 96}, {6, 96}, {12, 96}, {18, 32}}},
        {HITAG2, 80, {{0, 96}}},
        {HITAG2, 81, {{0, 96}, {6, 16}}},
        {HITAG1, 80, {{0, 96}}},
        {4, 208, {{0, 96}, {6, 96}, {12, 32}}},
    };
    for (const auto& c : cases)
    {
        RFTagObject tag(1, "T", 0, 0, 0, 0, c.mask);
        std::vector<uint8_t> user(c.used);
        for (size_t i = 0; i < user.size(); ++i)
            user[i] = static_cast<uint8_t>(i * 7);
        const std::vector<uint8_t> memory = Image(static_cast<size_t>(tag.ImageSize()), 0x1234, user);
        EXPECT_EQ(c.pieces, Read(tag, memory)) << c.used;
        EXPECT_TRUE(tag.Stable());
        uint8_t revision = 0;
        uint8_t* data = nullptr;
        int32_t capacity = 0;
        int32_t used = 0;
        tag.GetReadResult(revision, data, capacity, used);
        EXPECT_EQ(3, revision);
        EXPECT_EQ(static_cast<int32_t>(c.used), used);
        EXPECT_EQ(tag.ImageSize() - 16, capacity);
        EXPECT_TRUE(std::equal(user.begin(), user.end(), data));
        std::free(data);
        EXPECT_EQ(0x1234u, tag.GetId());
    }
}

TEST(RFTagObjectTest, ABlankTransponderGetsANewIdThatItsFirstWriteCarries)
{
    RFTagObject tag(1, "T", 0, 0, 0, 0, HITAG1);
    EXPECT_EQ(1u, Read(tag, Image(96, 0, {})).size());
    EXPECT_TRUE(tag.NewIdPending());
    EXPECT_TRUE(tag.IdChanged());
    const uint32_t newId = tag.GetNewId();
    EXPECT_EQ((std::vector<int32_t>{0, 1}), Write(tag, {1, 2, 3}));
    EXPECT_FALSE(tag.NewIdPending());
    EXPECT_EQ(newId, tag.GetId());
    EXPECT_EQ(newId, TagBytes::GetBigEndian(tag.TransponderImage().data(), 4));
}

TEST(RFTagObjectTest, AWriteSendsOnlyTheBlocksThatDiffer)
{
    RFTagObject tag(1, "T", 0, 0, 0, 0, HITAG2);
    std::vector<uint8_t> user(100, 0x11);
    (void)Read(tag, Image(448, 7, user));
    EXPECT_TRUE(Write(tag, user).empty()) << "the same content sends nothing";
    user.back() = 0x22;
    // The CRC in the header block and the block of byte 16 + 99.
    EXPECT_EQ((std::vector<int32_t>{0, 7}), Write(tag, user));
}

TEST(RFTagObjectTest, InvalidContentIsReadFiveTimesAndThenIgnoredWithoutABackup)
{
    RFTagObject tag(1, "T", 0, 0, 0, 0, HITAG1);
    std::vector<uint8_t> memory = Image(96, 9, {1, 2, 3});
    memory[16] ^= 0xFF;  // a CRC error
    EXPECT_EQ(5u, Read(tag, memory).size());
    EXPECT_TRUE(tag.Stable());
    EXPECT_FALSE(tag.Restored());
    EXPECT_TRUE(tag.CrcError());
    EXPECT_TRUE(tag.NewIdPending());
    uint8_t revision = 1;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t used = 1;
    tag.GetReadResult(revision, data, capacity, used);
    std::free(data);
    EXPECT_EQ(0, used);
    EXPECT_EQ(0, revision);

    // A file of 0x55 bytes: a length far above the capacity.
    EXPECT_EQ(5u, Read(tag, std::vector<uint8_t>(96, 0x55)).size());
    EXPECT_TRUE(tag.NewIdPending());
}

TEST(RFTagObjectTest, ContentThatChangesBetweenReadsIsNotStable)
{
    RFTagObject tag(1, "T", 0, 0, 0, 0, HITAG1);
    std::vector<uint8_t> memory = Image(96, 9, {1, 2, 3});
    memory[16] ^= 0xFF;
    tag.StartRead();
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    int reads = 0;
    while (tag.ReadStep(address, data, length))
    {
        memory[90] = static_cast<uint8_t>(reads++);  // differs on every read
        std::copy_n(memory.begin(), length, data);
    }
    EXPECT_EQ(2, reads);
    EXPECT_FALSE(tag.Stable());
}

TEST(RFTagObjectTest, PendingJobsComeLowestFirstAndDeactCancelsAct)
{
    RFTagObject tag(1, "T", 0, 0, 0, 0, HITAG1);
    EXPECT_EQ(7, tag.FirstPendingJob());
    tag.RequestJob(5);
    tag.RequestJob(3);
    tag.RequestJob(9);
    EXPECT_EQ(3, tag.FirstPendingJob());
    tag.RequestJob(2);
    EXPECT_EQ(2, tag.FirstPendingJob());
    EXPECT_FALSE(tag.IsPending(3));
    tag.ClearJobs();
    EXPECT_EQ(2, tag.FirstPendingJob()) << "DEACT stays";
}

TEST(RFTagObjectTest, UserDataAboveTheCapacityAndABackupAbove512AreRefused)
{
    PanicRecorder panics;
    RFTagObject tag(1, "T", 0, 0, 0, 513, HITAG1);
    std::vector<uint8_t> user(81, 1);
    tag.SetWriteData(1, user.data(), 81);
    tag.PrepareWrite();
    int32_t address = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    EXPECT_FALSE(tag.NextWriteBlock(address, data, length));
    EXPECT_EQ((std::vector<std::string>{"RFTagBackup, invalid backup size!", "RFTagObject, user data exceeds available memory"}),
              panics.Texts());
}
