#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"

#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A registration that sees only the five-value notice.
class FiveValueRegSig : public VeltoClientRegSig
{
public:
    using VeltoClientRegSig::NetworkNotice;
    void NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                       const std::string& serial) override
    {
        seen = std::to_string(kind) + "," + std::to_string(node) + "," + std::to_string(attributes) + "," + type +
               ":" + serial;
    }
    std::string seen;
};
} // namespace

TEST(VeltoClientSignals, DefaultsAreThoseOfAnUnusedSignal)
{
    auto* data = new VeltoClientDataSig;
    EXPECT_EQ(0xEFu, data->channel);
    EXPECT_EQ(64u, data->node);
    EXPECT_EQ(64u, data->destination);
    EXPECT_EQ(-1, data->clientPid);
    // Without client pid the signal does not go back; the caller frees it.
    EXPECT_FALSE(data->ReturnToClient());
    data->free();
}

TEST(VeltoClientSignals, GenericDataOwnsItsBufferUntilTaken)
{
    PanicRecorder panics;
    auto* data = new VeltoGenericDataSig;
    uint8_t out[4] = {9, 9, 9, 9};
    data->length = 4;
    data->CopyOutboundData(out);
    EXPECT_EQ(std::vector<std::string>{"CopyOutboundData: no buffer"}, panics.Texts());
    EXPECT_EQ(9, out[0]);  // nothing copied after the report

    const uint8_t first[4] = {1, 2, 3, 4};
    data->CopyInboundData(first);
    uint8_t* kept = nullptr;
    uint16_t length = 0;
    const uint8_t second[4] = {5, 6, 7, 8};
    data->CopyInboundData(second);  // into the same buffer
    data->CopyOutboundData(out);
    EXPECT_EQ(5, out[0]);
    EXPECT_EQ(8, out[3]);
    data->TakeData(kept, length);
    EXPECT_EQ(4u, length);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(8, kept[3]);
    data->free();  // frees nothing now
    delete[] kept;
}

TEST(VeltoClientSignals, NoticesReachTheOverriddenSlot)
{
    auto* reg = new FiveValueRegSig;
    reg->NetworkNotice(2, 7, 0xC1, "G1", "S1", 15);
    EXPECT_EQ("2,7,193,G1:S1", reg->seen);
    reg->free();
}

TEST(VeltoClientSignals, AGenericNetworkSignalKeepsKnownKindsOnly)
{
    for (uint32_t kind : {0u, 1u, 2u, 3u, 4u, 7u})
    {
        auto* net = new VeltoGenericNetSig(kind, 5, 0x36, "T", "S", 0x10012);
        EXPECT_EQ(kind <= 3 ? kind : 4u, net->GetKind());
        EXPECT_EQ(0x12u, net->GetReason());
        EXPECT_TRUE(net->HasAttribute20());
        EXPECT_TRUE(net->HasAttribute10());
        EXPECT_TRUE(net->HasAttribute04());
        EXPECT_TRUE(net->HasAttribute02());
        net->free();
    }
    auto* generic = new VeltoGenericRegSig(1234, 9);
    VeltoClientDataSig* data = generic->CreateDataSig();
    ASSERT_NE(nullptr, signalCast<VeltoGenericDataSig>(data));
    EXPECT_EQ(1234, data->clientPid);
    data->free();
    generic->free();
}
