#include "VeltoMessage.h"

#include <gtest/gtest.h>

namespace
{
VeltoMessage Built(uint32_t channel, bool directed, uint32_t node, uint32_t destination, uint32_t type = 0)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, directed, node, destination);
    if (directed && channel != 0)
        VeltoMsgSetHeader(message, type, destination);
    return message;
}
} // namespace

TEST(VeltoMessage, DescriptorsAreComposedBitByBit)
{
    struct Case
    {
        uint32_t channel;
        bool directed;
        uint32_t node;
        uint32_t destination;
        uint16_t descriptor;
    } cases[] = {
        {9, true, 3, 17, 0x6668},   // destination bit 4, channel 9, directed, node 3
        {0, false, 1, 128, 0x0028}, // NMT code 1
        {0, true, 16, 128, 0x8208}, // alive message of node 16
        {0, true, 1, 128, 0x0228},
        {0, false, 15, 128, 0x01E8},
        {0, true, 17, 128, 0x8228},
        {5, true, 31, 31, 0xD7E8},  // node 31: bits 8-5 = 0xF and bit 15; destination bit 4 = bit 14
        {2, false, 64, 128, 0x0808}, // node 64 gives node bits 0, destination 128 gives bit 14 = 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " node " << c.node);
        VeltoMessage message = Built(c.channel, c.directed, c.node, c.destination);
        EXPECT_EQ(c.descriptor, message.descriptor);
        EXPECT_EQ(8u, message.descriptor & 0x0F);
        EXPECT_EQ(0u, message.descriptor & 0x10);
        EXPECT_EQ(c.channel, VeltoMsgChannel(message));
        EXPECT_EQ(c.directed, VeltoMsgIsDirected(message));
        EXPECT_EQ(c.node & 0x1F, VeltoMsgNode(message));
    }
}

TEST(VeltoMessage, DestinationIsReadOnlyWhereTheTypeCarriesOne)
{
    struct Case
    {
        uint32_t channel;
        bool directed;
        uint32_t destination;
        uint32_t type;
        uint32_t expected;
    } cases[] = {
        {9, true, 31, VELTO_S_TO_ONE, 31},       {9, true, 17, VELTO_B_ERROR, 17},
        {9, true, 5, VELTO_B_START_ALL, 128},    {9, true, 5, VELTO_B_SEG_ALL, 128},
        {9, true, 5, VELTO_B_END_ALL, 128},      {9, true, 128, VELTO_S_TO_ONE, 0},
        {9, true, 128, VELTO_B_START_ALL, 128},  {0, true, 5, VELTO_S_TO_ONE, 128},
        {0, false, 5, 0, 128},                   {9, false, 5, 0, 128},
        {9, true, 5, 0, 128},                    {9, true, 5, 14, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " destination " << c.destination);
        EXPECT_EQ(c.expected, VeltoMsgDestination(Built(c.channel, c.directed, 3, c.destination, c.type)));
    }
}

TEST(VeltoMessage, AnswersAndOpenersAreTold)
{
    struct Case
    {
        uint32_t channel;
        bool directed;
        uint32_t type;
        bool answer;
        bool opens;
    } cases[] = {
        {9, false, 0, false, true},          {0, true, VELTO_S_ACK, false, true},
        {0, false, 3, false, true},          {9, true, VELTO_S_TO_ONE, false, true},
        {9, true, VELTO_S_ACK, true, false}, {9, true, VELTO_B_START_ALL, false, true},
        {9, true, VELTO_B_SEG_ALL, false, false}, {9, true, VELTO_B_END_ALL, false, false},
        {9, true, VELTO_B_START_ONE, false, true}, {9, true, VELTO_B_SEG_ONE, false, false},
        {9, true, VELTO_B_END_ONE, false, false},  {9, true, VELTO_B_ACCEPT, true, false},
        {9, true, VELTO_B_ACK, true, false},       {9, true, VELTO_B_ERROR, true, false},
        {9, true, VELTO_F_START_ONE, false, true}, {9, true, VELTO_N_START_ONE, false, true},
        {9, true, 0, false, false},                {9, true, 15, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " type " << c.type);
        const VeltoMessage message = Built(c.channel, c.directed, 3, 5, c.type);
        EXPECT_EQ(c.answer, VeltoMsgIsAnswer(message));
        EXPECT_EQ(c.opens, VeltoMsgOpensTransfer(message));
    }
}

TEST(VeltoMessage, DataByteFieldsAreBigEndianAndMasked)
{
    VeltoMessage message;
    VeltoMsgSetLength16(message, 300);
    EXPECT_EQ(0x01, message.data[1]);
    EXPECT_EQ(0x2C, message.data[2]);
    EXPECT_EQ(300u, VeltoMsgLength16(message));
    VeltoMsgSetHeader(message, VELTO_B_ERROR, 0x13);
    EXPECT_EQ(0xB3, message.data[0]);
    EXPECT_EQ(VELTO_B_ERROR, VeltoMsgType(message));
    VeltoMsgSetByte1(message, 0x183);
    EXPECT_EQ(0x83u, VeltoMsgByte1(message));
}
