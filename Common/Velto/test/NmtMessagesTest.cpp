#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "PanicRecorder.h"

#include "SignalRegistry.h"
#include "SignalType.h"
#include "VeltoDummySig.h"
#include "VeltoNetworkChangeSig.h"
#include "VeltoStartSig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
struct SigFree
{
    void operator()(SigBase* signal) const { signal->free(); }
};
using SigPtr = std::unique_ptr<VeltoSig, SigFree>;

// The single message that an outbound network-management signal sends.
VeltoMessage Sent(VeltoSig& sig)
{
    EXPECT_TRUE(sig.SetUpOutbound());
    const VeltoMessage* message = sig.GetMessage();
    EXPECT_NE(nullptr, message);
    EXPECT_TRUE(sig.IsComplete());
    return message != nullptr ? *message : VeltoMessage{};
}
} // namespace

TEST(NmtMessages, EveryMessageHasItsDescriptorBytesAndText)
{
    const uint8_t bibop[8] = {0xA5, 1, 2, 3, 4, 5, 6, 7};
    struct Case
    {
        std::function<VeltoSig*()> make;
        uint16_t descriptor;
        std::vector<uint8_t> data;
        const char* text;
    } cases[] = {
        {[] { return new AliveMessageSig(0x12345678, 0x12C1, 17, 0xC0); }, 0x8228,
         {0x12, 0x34, 0x56, 0x78, 0xC1, 17, 0x12, 0xC0}, "NMT  17  *  AM   12345678  12C1"},
        {[] { return new NodeNumberReqSig(0xCAFE0001, 0x00C1); }, 0x0028, {0xCA, 0xFE, 0, 1, 0xC1, 0, 0, 0},
         "NMT   *  *  NNR  CAFE0001  00C1"},
        {[] { return new NodeNumberAssignSig(0xCAFE0001, 0x01C1, 4); }, 0x0048, {0xCA, 0xFE, 0, 1, 0xC1, 4, 1, 0},
         "NMT   *  *  NNA  CAFE0001  01C1   4"},
        {[] { return new NodeNumberWarningSig(1, 0xC1, 12); }, 0x0068, {0, 0, 0, 1, 0xC1, 12, 0, 0},
         "NMT   *  *  NNW  00000001  00C1  12"},
        {[] { return new ListFullWarningSig(1, 0xC1); }, 0x0088, {0, 0, 0, 1, 0xC1, 31, 0, 0},
         "NMT   *  *  LFW  00000001  00C1  31"},
        {[] { return new IdentityStringQuerySig(2, 3); }, 0x00A8, {0, 0, 0, 2, 3, 0, 0, 0},
         "NMT   *  *  ISQ  00000002   3"},
        {[] { return new IdentityStringAnswerSig(2, 3, "AB"); }, 0x00C8, {0, 0, 0, 2, 3, 'A', 'B', 0},
         "NMT   *  *  ISA  00000002   3  AB"},
        {[] { return new RelationBuildingQuerySig(2, 0xDEADBEEF); }, 0x00E8, {0, 0, 0, 2, 0xDE, 0xAD, 0xBE, 0xEF},
         "NMT   *  *  RBQ  00000002  DEADBEEF"},
        {[] { return new RelationBuildingAnswerSig(2, 7); }, 0x0108, {0, 0, 0, 2, 0, 0, 0, 7},
         "NMT   *  *  RBA  00000002  00000007"},
        {[] { return new NumberSharingQuerySig(2, 9); }, 0x0128, {0, 0, 0, 2, 9, 0, 0, 0}, "NMT   *  *  NSQ  00000002   9"},
        {[] { return new NumberSharingAnswerSig(2, 9); }, 0x0148, {0, 0, 0, 2, 9, 0, 0, 0}, "NMT   *  *  NSA  00000002   9"},
        {[&] { return new BibopMessageSig(13, bibop); }, 0x01A8, {0xA5, 1, 2, 3, 4, 5, 6, 7}, "NMT   *  *  DLD  a5"},
        {[&] { return new BibopMessageSig(14, bibop); }, 0x01C8, {0xA5, 1, 2, 3, 4, 5, 6, 7}, "NMT   *  *  ULD  A5"},
        {[] { return new NodeControlSig(128, 128, 5, 0x01020304); }, 0x01E8, {128, 128, 0, 5, 1, 2, 3, 4},
         "NMT   *  *  NCM  128  128  0005  01020304"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SigPtr sig(c.make());
        EXPECT_EQ(c.text, sig->ToString());
        const VeltoMessage message = Sent(*sig);
        EXPECT_EQ(c.descriptor, message.descriptor);
        EXPECT_EQ(c.data, std::vector<uint8_t>(message.data, message.data + 8));
        SigPtr copy(sig->Duplicate());
        ASSERT_TRUE(copy);
        EXPECT_EQ(sig->getType().getClassId(), copy->getType().getClassId());
        EXPECT_EQ(c.text, copy->ToString());
    }
}

TEST(NmtMessages, AReceivedAliveMessageTakesItsNodeFromTheDescriptor)
{
    VeltoMessage wire;
    VeltoMsgBuild(wire, 0, true, 17, 128);
    const uint8_t data[8] = {0, 0, 0, 9, 0xC1, 3, 0x12, 0x80};
    std::copy(data, data + 8, wire.data);
    SigPtr sig(new AliveMessageSig);
    static_cast<AliveMessageSig*>(sig.get())->SetReceivedNode(VeltoMsgNode(wire));
    sig->SetUpInbound(wire);
    EXPECT_EQ(nullptr, sig->PutMessage(wire));
    auto* alive = static_cast<AliveMessageSig*>(sig.get());
    EXPECT_TRUE(alive->IsComplete());
    EXPECT_EQ(17u, alive->GetNode());
    EXPECT_EQ(3u, alive->GetNodeNumber());
    EXPECT_EQ(0x12C1u, alive->GetAttributes());
    EXPECT_EQ(0x80u, alive->GetExtension());
}

TEST(NmtMessages, ANodeNumberRequestCarriesItsTime)
{
    NodeNumberReqSig* first = new NodeNumberReqSig(1, 0xC1);
    EXPECT_FALSE(first->IsLaterThan(first->GetRequestMs(), first->GetRequestUs()));
    EXPECT_TRUE(first->IsLaterThan(first->GetRequestMs() - 1, 999));
    EXPECT_FALSE(first->IsLaterThan(first->GetRequestMs() + 1, 0));
    first->free();
}

TEST(NmtMessages, AnIdentityTravelsAsOneTransferOnChannel7)
{
    SigPtr sent(new IdentityMessageSig(5, "G7167A", "DE12345678"));
    EXPECT_EQ("NMT   5  *  IDN  G7167A  DE12345678", sent->ToString());
    ASSERT_TRUE(sent->SetUpOutbound());
    EXPECT_EQ(VeltoSig::KIND_BLOCK_ALL, sent->GetKind());
    SigPtr received(new IdentityMessageSig);
    bool first = true;
    while (!sent->IsComplete())
    {
        const VeltoMessage message = *sent->GetMessage();
        EXPECT_EQ(7u, VeltoMsgChannel(message));
        if (first)
            received->SetUpInbound(message);
        first = false;
        received->PutMessage(message);
    }
    EXPECT_TRUE(received->IsComplete());
    auto* identity = static_cast<IdentityMessageSig*>(received.get());
    EXPECT_EQ("G7167A", identity->GetTypeText());
    EXPECT_EQ("DE12345678", identity->GetSerialText());
    EXPECT_EQ(5u, identity->GetNode());
}

// Copying past the identity's length, or out of an identity without payload, is reported and copies
// nothing.
TEST(NmtMessages, AnIdentityCopiesNothingPastItsLengthNorWithoutPayload)
{
    PanicRecorder panics;
    uint8_t bytes[16] = {};
    SigPtr empty(new IdentityMessageSig);
    EXPECT_EQ(0u, static_cast<IdentityMessageSig&>(*empty).GetOutboundData(bytes, 2));
    SigPtr identity(new IdentityMessageSig(5, "G1", "S1"));
    auto& texts = static_cast<IdentityMessageSig&>(*identity);
    EXPECT_EQ(0u, texts.GetOutboundData(bytes, 7));
    EXPECT_EQ(0u, texts.PutInboundData(bytes, 7));
    EXPECT_EQ("G1", texts.GetTypeText());
    EXPECT_EQ("S1", texts.GetSerialText());
    EXPECT_EQ((std::vector<std::string>{"CopyOutboundData: no buffer", "CopyOutboundData: too much data",
                                        "CopyInboundData: buffer too small"}),
              panics.Texts());
}

TEST(NmtMessagesTest, TheSignalsOfTheNetworkManagementAreRegisteredAsSignalsByTheirNames)
{
    const struct
    {
        const SignalType* type;
        const char* name;
    } cases[] = {
        {&VeltoStartSig::classType(), "VeltoStartSig"},
        {&VeltoDummySig::classType(), "VeltoDummySig"},
        {&VeltoNetworkChangeSig::classType(), "VeltoNetworkChangeSig"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.name, c.type->getName());
        EXPECT_EQ(c.type, SignalRegistry::instance().find(c.type->getClassId(), SignalRegistry::LIST_SIGNALS)) << c.name;
    }
}
