#include "VeltoRouterDataSig.h"

#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* TypeName(const VeltoMessage& message)
{
    if (!VeltoMsgIsDirected(message))
        return "S_TO_ALL";
    static const char* const NAMES[16] = {"?",         "S_TO_ONE",  "S_ACK",    "B_START_ALL", "B_SEG_ALL", "B_END_ALL",
                                          "B_START_ONE", "B_SEG_ONE", "B_END_ONE", "B_ACCEPT",  "B_ACK",     "B_ERROR",
                                          "F_START_ONE", "N_START_ONE", "?",      "?"};
    return NAMES[VeltoMsgType(message)];
}

struct SigFree
{
    void operator()(SigBase* signal) const { signal->free(); }
};
using DataPtr = std::unique_ptr<VeltoRouterDataSig, SigFree>;

std::vector<uint8_t> Payload(size_t length)
{
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(1));
    return bytes;
}

// Runs one transfer from sender to a receiver made by its first message. Every message and answer is
// written as "TYPE:bytes" (answers in brackets); runs of the same entry are folded into "*n". With
// errorAfter set, the receiver's answer number errorAfter is replaced by a B_ERROR 140.
struct Exchange
{
    std::string sequence;
    DataPtr receiver;
    int answers = 0;

    void Note(const std::string& entry)
    {
        if (!entries.empty() && entries.back().first == entry)
            ++entries.back().second;
        else
            entries.push_back({entry, 1});
    }
    std::string Text() const
    {
        std::ostringstream text;
        for (const auto& [entry, times] : entries)
        {
            text << (text.tellp() > 0 ? " " : "") << entry;
            if (times > 1)
                text << "*" << times;
        }
        return text.str();
    }
    std::vector<std::pair<std::string, int>> entries;
};

Exchange RunTransfer(VeltoSig& sender, int errorAfter = -1)
{
    Exchange exchange;
    uint16_t received = 0;
    for (int guard = 0; guard < 200 && !sender.IsComplete(); ++guard)
    {
        const VeltoMessage* out = sender.GetMessage();
        if (out == nullptr)
            break;
        const VeltoMessage message = *out;
        if (!exchange.receiver)
        {
            exchange.receiver.reset(new VeltoRouterDataSig);
            exchange.receiver->SetUpInbound(message);
        }
        const uint16_t before = exchange.receiver->GetCount();
        const VeltoMessage* answer = exchange.receiver->PutMessage(message);
        // The bytes a message carried, as the sender counted them (single messages do not count).
        received = static_cast<uint16_t>(exchange.receiver->GetCount() - before);
        exchange.Note(std::string(TypeName(message)) + ":" + std::to_string(received));
        if (answer == nullptr)
            continue;
        VeltoMessage reply = *answer;
        if (exchange.answers++ == errorAfter)
        {
            VeltoMsgSetHeader(reply, VELTO_B_ERROR, VeltoMsgDestination(reply));
            VeltoMsgSetByte1(reply, VELTO_ERR_SEGMENT_SEQUENCE);
        }
        exchange.Note(std::string("[") + TypeName(reply) + "]");
        EXPECT_TRUE(VeltoMsgIsAnswer(reply));
        EXPECT_EQ(sender.GetNode(), VeltoMsgDestination(reply));
        sender.HandleAnswer(VeltoMsgType(reply), VeltoMsgByte1(reply));
    }
    exchange.sequence = exchange.Text();
    return exchange;
}

DataPtr Outbound(uint32_t channel, uint32_t node, uint32_t destination, size_t length)
{
    const std::vector<uint8_t> bytes = Payload(length);
    DataPtr sig(new VeltoRouterDataSig(channel, node, destination, bytes.data(), static_cast<uint16_t>(length)));
    EXPECT_TRUE(sig->SetUpOutbound());
    return sig;
}
} // namespace

TEST(VeltoSig, EveryKindProducesAndConsumesItsExactSequence)
{
    struct Case
    {
        uint32_t channel;
        uint32_t destination;  // the sender is node 3
        size_t length;
        uint32_t kind;
        const char* sequence;
    } cases[] = {
        // Kind 0 and 2: to all nodes.
        {9, 128, 0, 0, "S_TO_ALL:8"},
        {9, 128, 5, 0, "S_TO_ALL:8"},
        {9, 128, 8, 0, "S_TO_ALL:8"},
        {9, 128, 12, 2, "B_START_ALL:5 B_END_ALL:7"},
        {9, 128, 13, 2, "B_START_ALL:5 B_SEG_ALL:7 B_END_ALL:1"},
        {9, 128, 20, 2, "B_START_ALL:5 B_SEG_ALL:7*2 B_END_ALL:1"},
        {9, 128, 255, 2, "B_START_ALL:5 B_SEG_ALL:7*35 B_END_ALL:5"},
        // Kind 1 and 3: to another node.
        {9, 5, 0, 1, "S_TO_ONE:7 [S_ACK]"},
        {9, 5, 7, 1, "S_TO_ONE:7 [S_ACK]"},
        {9, 5, 8, 3, "B_START_ONE:5 [B_ACCEPT] B_END_ONE:3 [B_ACK]"},
        {9, 5, 12, 3, "B_START_ONE:5 [B_ACCEPT] B_END_ONE:7 [B_ACK]"},
        {9, 5, 13, 3, "B_START_ONE:5 [B_ACCEPT] B_SEG_ONE:7 B_END_ONE:1 [B_ACK]"},
        {9, 5, 20, 3, "B_START_ONE:5 [B_ACCEPT] B_SEG_ONE:7*2 B_END_ONE:1 [B_ACK]"},
        {9, 5, 255, 3, "B_START_ONE:5 [B_ACCEPT] B_SEG_ONE:7*35 B_END_ONE:5 [B_ACK]"},
        // Kind 4: to the own (shared) number on channel 2, every message acknowledged.
        {2, 3, 0, 4, "F_START_ONE:0 [S_ACK]"},
        {2, 3, 5, 4, "F_START_ONE:5 [S_ACK]"},
        {2, 3, 6, 4, "F_START_ONE:6 [S_ACK]"},
        {2, 3, 7, 4, "F_START_ONE:6 [S_ACK] B_SEG_ONE:1 [S_ACK]"},
        {2, 3, 8, 4, "F_START_ONE:6 [S_ACK] B_SEG_ONE:2 [S_ACK]"},
        {2, 3, 13, 4, "F_START_ONE:6 [S_ACK] B_SEG_ONE:7 [S_ACK]"},
        {2, 3, 20, 4, "F_START_ONE:6 [S_ACK] B_SEG_ONE:7 [S_ACK] B_SEG_ONE:7 [S_ACK]"},
        // Kind 5: to the own number on other channels, nothing acknowledged.
        {9, 3, 0, 5, "N_START_ONE:0"},
        {9, 3, 6, 5, "N_START_ONE:6"},
        {9, 3, 7, 5, "N_START_ONE:6 B_SEG_ONE:1"},
        {9, 3, 12, 5, "N_START_ONE:6 B_SEG_ONE:6"},
        {9, 3, 20, 5, "N_START_ONE:6 B_SEG_ONE:7*2"},
        {9, 3, 255, 5, "N_START_ONE:6 B_SEG_ONE:7*35 B_SEG_ONE:4"},
        // Longer than the 8-bit length of kinds 4 and 5: a block to one node, nothing cut.
        {2, 3, 256, 3, "B_START_ONE:5 [B_ACCEPT] B_SEG_ONE:7*35 B_END_ONE:6 [B_ACK]"},
        {9, 3, 300, 3, "B_START_ONE:5 [B_ACCEPT] B_SEG_ONE:7*42 B_END_ONE:1 [B_ACK]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " destination " << c.destination << " length "
                                        << c.length);
        DataPtr sender = Outbound(c.channel, 3, c.destination, c.length);
        EXPECT_EQ(c.kind, sender->GetKind());
        Exchange exchange = RunTransfer(*sender);
        EXPECT_EQ(c.sequence, exchange.sequence);
        EXPECT_TRUE(sender->IsComplete());
        EXPECT_EQ(0u, sender->GetError());
        ASSERT_TRUE(exchange.receiver);
        EXPECT_TRUE(exchange.receiver->IsComplete());
        EXPECT_EQ(0u, exchange.receiver->GetError());
        EXPECT_EQ(c.channel, exchange.receiver->GetChannel());
        EXPECT_EQ(3u, exchange.receiver->GetNode());
        EXPECT_EQ(c.destination, exchange.receiver->GetDestination());
        // Single messages always deliver their full size; padding bytes are 0.
        const size_t delivered = c.kind == 0 ? 8 : c.kind == 1 ? 7 : c.length;
        ASSERT_EQ(delivered, exchange.receiver->GetLength());
        std::vector<uint8_t> expected = Payload(c.length);
        expected.resize(delivered, 0);
        if (delivered > 0)
        {
            ASSERT_NE(nullptr, exchange.receiver->GetBuffer());
            EXPECT_EQ(expected, std::vector<uint8_t>(exchange.receiver->GetBuffer(),
                                                     exchange.receiver->GetBuffer() + delivered));
        }
    }
}

TEST(VeltoSig, ABErrorAnswerEndsTheSenderWithTheReceiversCode)
{
    struct Case
    {
        uint32_t channel;
        uint32_t destination;
        size_t length;
        int errorAfter;
        const char* sequence;
    } cases[] = {
        {9, 5, 7, 0, "S_TO_ONE:7 [B_ERROR]"},
        {9, 5, 20, 0, "B_START_ONE:5 [B_ERROR]"},
        {9, 5, 20, 1, "B_START_ONE:5 [B_ACCEPT] B_SEG_ONE:7*2 B_END_ONE:1 [B_ERROR]"},
        {2, 3, 20, 1, "F_START_ONE:6 [S_ACK] B_SEG_ONE:7 [B_ERROR]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sequence);
        DataPtr sender = Outbound(c.channel, 3, c.destination, c.length);
        EXPECT_EQ(c.sequence, RunTransfer(*sender, c.errorAfter).sequence);
        EXPECT_TRUE(sender->IsComplete());
        EXPECT_EQ(VELTO_ERR_SEGMENT_SEQUENCE, sender->GetError());
    }
}

TEST(VeltoSig, HandleAnswerMovesOnlyTheStatesThatWaitForIt)
{
    struct Case
    {
        uint32_t state;
        uint32_t type;
        uint32_t next;
    } cases[] = {
        {128, VELTO_S_ACK, 132},    {133, VELTO_S_ACK, 135},   {134, VELTO_S_ACK, 132},
        {130, VELTO_S_ACK, 130},    {129, VELTO_B_ACCEPT, 130}, {131, VELTO_B_ACCEPT, 131},
        {131, VELTO_B_ACK, 132},    {129, VELTO_B_ACK, 129},   {130, VELTO_B_ERROR, 132},
        {0, VELTO_B_ERROR, 0},      {128, VELTO_B_START_ONE, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " type " << c.type);
        // Reach the state through a real transfer: kind 1 (128), 3 (129/130/131), 4 (133/134).
        uint32_t channel = 9, destination = 5;
        size_t length = 20;
        int answers = 0;
        if (c.state == 128)
            length = 5;
        if (c.state == 133 || c.state == 134)
            channel = 2, destination = 3, length = c.state == 133 ? 20 : 5;
        if (c.state == 130 || c.state == 131)
            answers = 1;
        DataPtr sender = Outbound(channel, 3, destination, length);
        if (c.state != 0)
            sender->GetMessage();
        for (int i = 0; i < answers; ++i)
            sender->HandleAnswer(VELTO_B_ACCEPT, 0);
        if (c.state == 131)
            while (sender->GetState() == 130)
                sender->GetMessage();
        ASSERT_EQ(c.state, sender->GetState());
        sender->HandleAnswer(c.type, 0x8C);
        EXPECT_EQ(c.next, sender->GetState());
        if (c.type == VELTO_B_ERROR && c.next == 132)
        {
            EXPECT_EQ(0x8Cu, sender->GetError());
        }
    }
}

TEST(VeltoSig, ABlockStartShorterThanItsFirstPieceEndsWithTooLittleData)
{
    for (uint32_t announced = 0; announced <= 5; ++announced)
    {
        for (uint32_t type : {VELTO_B_START_ONE, VELTO_B_START_ALL})
        {
            SCOPED_TRACE(testing::Message() << "length " << announced << " type " << type);
            VeltoMessage start;
            const bool toOne = type == VELTO_B_START_ONE;
            VeltoMsgBuild(start, 9, true, 3, toOne ? 5 : 128);
            VeltoMsgSetHeader(start, type, toOne ? 5 : 0);
            VeltoMsgSetLength16(start, announced);
            for (int i = 3; i < 8; ++i)
                start.data[i] = 0xEE;
            DataPtr receiver(new VeltoRouterDataSig);
            receiver->SetUpInbound(start);
            const VeltoMessage* answer = receiver->PutMessage(start);
            if (announced == 5)
            {
                EXPECT_FALSE(receiver->IsComplete());
                EXPECT_EQ(5u, receiver->GetCount());
                continue;
            }
            EXPECT_TRUE(receiver->IsComplete());
            EXPECT_EQ(VELTO_ERR_TOO_LITTLE_DATA, receiver->GetError());
            EXPECT_EQ(0u, receiver->GetCount());
            if (toOne)
            {
                ASSERT_NE(nullptr, answer);
                EXPECT_EQ(VELTO_B_ERROR, VeltoMsgType(*answer));
                EXPECT_EQ(VELTO_ERR_TOO_LITTLE_DATA, VeltoMsgByte1(*answer));
            }
            else
                EXPECT_EQ(nullptr, answer);
        }
    }
}

TEST(VeltoSig, LengthMismatchesOfABlockToOneNodeAreAnswered)
{
    // A segment while at most 7 bytes are expected: too much data; an end while more are expected: too little.
    struct Case
    {
        uint32_t length;
        uint32_t type;
        uint32_t error;
    } cases[] = {{12, VELTO_B_SEG_ONE, VELTO_ERR_TOO_MUCH_DATA}, {20, VELTO_B_END_ONE, VELTO_ERR_TOO_LITTLE_DATA}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        VeltoMessage message;
        VeltoMsgBuild(message, 9, true, 3, 5);
        VeltoMsgSetHeader(message, VELTO_B_START_ONE, 5);
        VeltoMsgSetLength16(message, c.length);
        DataPtr receiver(new VeltoRouterDataSig);
        receiver->SetUpInbound(message);
        receiver->PutMessage(message);
        VeltoMsgSetHeader(message, c.type, 5);
        const VeltoMessage* answer = receiver->PutMessage(message);
        EXPECT_TRUE(receiver->IsComplete());
        EXPECT_EQ(c.error, receiver->GetError());
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(VELTO_B_ERROR, VeltoMsgType(*answer));
        EXPECT_EQ(c.error, VeltoMsgByte1(*answer));
        EXPECT_EQ(3u, VeltoMsgDestination(*answer));
        EXPECT_EQ(5u, VeltoMsgNode(*answer));
    }
}

TEST(VeltoSig, ATransferFromANodeWithoutNumberIsRefused)
{
    DataPtr sig(new VeltoRouterDataSig(9, VELTO_NO_NODE, 5, nullptr, 3));
    EXPECT_FALSE(sig->SetUpOutbound());
    EXPECT_TRUE(sig->IsComplete());
    EXPECT_EQ(VELTO_ERR_NO_NODE_NUMBER, sig->GetError());
}

TEST(VeltoSig, TextFormShowsChannelNodesLengthAndFirstBytes)
{
    const uint8_t bytes[] = {'A', 'b', 0x7F, 0x80, ' ', '~', 0x1F, 'Z'};
    DataPtr one(new VeltoRouterDataSig(9, 3, 17, bytes, 8));
    EXPECT_EQ("TVK   3 17      8  41 62 7F 80 20 7E 1F   Ab.. ~.", one->ToString());
    DataPtr all(new VeltoRouterDataSig(11, 12, 128, bytes, 2));
    EXPECT_EQ("0x0b  12  *      2  41 62   Ab", all->ToString());
}

TEST(VeltoSig, ADuplicateCarriesTheSameTransferAndItsOwnBuffer)
{
    const uint8_t bytes[] = {1, 2, 3};
    DataPtr original(new VeltoRouterDataSig(8, 4, 6, bytes, 3));
    DataPtr copy(static_cast<VeltoRouterDataSig*>(original->Duplicate()));
    ASSERT_TRUE(copy);
    EXPECT_NE(original->GetBuffer(), copy->GetBuffer());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), std::vector<uint8_t>(copy->GetBuffer(), copy->GetBuffer() + 3));
    EXPECT_EQ(8u, copy->GetChannel());
    EXPECT_EQ(4u, copy->GetNode());
    EXPECT_EQ(6u, copy->GetDestination());
}
