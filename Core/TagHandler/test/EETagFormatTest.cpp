/*
 * Tests the two byte layouts of EEPROM tags: the image stored on a tag and the message exchanged
 * with a slave. The expected bytes are written out in full, because both sides of the link depend
 * on the exact positions.
 */
#include "EETagFormat.h"
#include "EETagMessage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EETagFormatTest, ANewImageIsBlankOrHoldsTheContentsBehindTheirHeader)
{
    EXPECT_EQ(std::vector<uint8_t>(128, 0xFF), EETagFormat::InitialImage(1, nullptr, 0));
    const uint8_t contents[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const std::vector<uint8_t> image = EETagFormat::InitialImage(1, contents, sizeof contents);
    ASSERT_EQ(128u, image.size());
    // CRC-16/ARC of "123456789" is 0xBB3D.
    const std::vector<uint8_t> header = {0xAB, 0xCD, 0xAB, 0xCD, 0xBB, 0x3D, 0x01, 0x00, 0x00, 0x00, 0x09};
    EXPECT_EQ(header, std::vector<uint8_t>(image.begin(), image.begin() + 11));
    // The header takes 32 bytes, of which 11 are set; the last four of those are the length 9,
    // high byte first. The contents fill 32 to 40, and the remaining 87 bytes up to 128 stay 0xFF.
    EXPECT_EQ(std::vector<uint8_t>(21, 0xFF), std::vector<uint8_t>(image.begin() + 11, image.begin() + 32));
    EXPECT_EQ(std::vector<uint8_t>(contents, contents + 9), std::vector<uint8_t>(image.begin() + 32, image.begin() + 41));
    EXPECT_EQ(std::vector<uint8_t>(87, 0xFF), std::vector<uint8_t>(image.begin() + 41, image.end()));
}

TEST(EETagFormatTest, TheSlaveMessageIsBigEndianAndAReplyRepeatsItsRequest)
{
    EETagMessage message;
    message.name = "Pump1";
    message.type = 2;
    message.block = 0x01020304;
    message.channel = 0xBEEF;
    message.address = 0x0160;
    message.length = 32;
    message.data[0] = 0x77;
    const std::vector<uint8_t> bytes = message.Encode(true);
    // Nine bytes of name padded with zeros, one of type, four each of block and channel, two each
    // of address and length, and the result: 23 bytes. The data area of 32 makes it 55.
    const std::vector<uint8_t> head = {'P', 'u', 'm', 'p', '1', 0, 0, 0, 0, 2, 1, 2, 3, 4,
                                       0, 0, 0xBE, 0xEF, 0x01, 0x60, 0, 32, 0};
    ASSERT_EQ(55u, bytes.size());
    EXPECT_EQ(head, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 23));
    EXPECT_EQ(0x77, bytes[23]);
    EXPECT_EQ(23u, message.Encode(false).size());
    EETagMessage act;
    // For an activation the data area starts with the length of the init data in four bytes and
    // then their reference in four more.
    act.SetInitData(0x0102, 0xA0B0C0D0);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 2, 0xA0, 0xB0, 0xC0, 0xD0}),
              std::vector<uint8_t>(act.data.begin(), act.data.begin() + 8));
    EXPECT_EQ(0xA0B0C0D0u, act.InitDataReference());

    EETagMessage decoded;
    ASSERT_TRUE(EETagMessage::Decode(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ("Pump1", decoded.name);
    EXPECT_EQ(0x01020304u, decoded.block);
    EXPECT_EQ(0xBEEFu, decoded.channel);
    EXPECT_EQ(0x0160, decoded.address);
    EXPECT_EQ(32, decoded.length);
    EXPECT_EQ(0x77, decoded.data[0]);
    // 22 bytes are one short of the header and are refused.
    EXPECT_FALSE(EETagMessage::Decode(bytes.data(), 22, decoded));

    const std::vector<uint8_t> reply = EETagMessage::Reply(bytes.data(), bytes.size(), 1, nullptr);
    ASSERT_EQ(23u, reply.size());
    // The result byte is 1 in the reply and 0 in the request, so it takes no part in the match.
    EXPECT_TRUE(EETagMessage::Answers(reply, bytes));
    EXPECT_EQ(1, reply[22]);
    std::vector<uint8_t> other = bytes;
    // Changes the low byte of the address from 0x60 to 0x80: a reply for another chunk of the same
    // tag is no answer.
    other[19] = 0x80;
    EXPECT_FALSE(EETagMessage::Answers(reply, other));
}
