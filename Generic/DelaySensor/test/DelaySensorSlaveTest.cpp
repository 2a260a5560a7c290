/*
 * Checks the decoding of slave messages by a table of byte strings: full words, including the
 * largest, and messages that are too short, empty or too long.
 */
#include "DelaySensorSlave.h"

#include "CanSlaveAppSig.h"
#include "FileSystemForcedLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
CanSlaveAppDataSig Message(const std::vector<uint8_t>& bytes)
{
    // The extra byte keeps the array from having size zero for an empty message; the length passed
    // on is still the real one.
    auto* data = new uint8_t[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return CanSlaveAppDataSig(130, 2, data, static_cast<uint8_t>(bytes.size()));
}

TEST(DelaySensorSlaveTest, ASampleIsABigEndianWordAndAnyOtherLengthIsDropped)
{
    const struct
    {
        std::vector<uint8_t> bytes;
        bool taken;
        uint32_t value;
    } rows[] = {
        {{0x00, 0x00, 0x4d, 0xbc}, true, 19900},
        {{0x12, 0x34, 0x56, 0x78}, true, 0x12345678},
        {{0xff, 0xff, 0xff, 0xff}, true, 0xffffffff},
        {{0x00, 0x4d, 0xbc}, false, 0},
        {{}, false, 0},
        {{0x00, 0x00, 0x4d, 0xbc, 0x00}, false, 0},
    };
    for (const auto& row : rows)
    {
        // Made anew for each row, so that the lines compared below belong to that row.
        FileSystemForcedLines lines;
        CanSlaveAppDataSig message = Message(row.bytes);
        // Starts at 0, so the dropped rows also show that valueOf leaves its output untouched.
        uint32_t value = 0;
        EXPECT_EQ(row.taken, DelaySensorSlave::valueOf(message, value)) << row.bytes.size();
        EXPECT_EQ(row.value, value) << row.bytes.size();
        EXPECT_EQ(row.taken ? std::vector<std::string>{} : std::vector<std::string>{"DelaySensor, invalid data!"}, lines.Get())
            << row.bytes.size();
    }
}
} // namespace
