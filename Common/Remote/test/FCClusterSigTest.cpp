#include "FCClusterBroadcastSig.h"
#include "FCClusterRemoteSig.h"
#include "PanicRecorder.h"
#include "RemoteBytes.h"
#include "SignalCodec.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FCClusterSigTest, AClusterEventIs39BytesWithItsSocketAndType)
{
    FCClusterRemoteSig event(0);
    event.setEvent(3, 0);
    event.rsid = 258;
    EXPECT_EQ(39u, SignalCodec::measure(event));
    EXPECT_EQ(plain(258, "00000001 00000003 00000000"), bytesOf(event));
    const Bytes body = bytesOf(event);
    ASSERT_EQ(35u, body.size());
    // In the whole form the class id comes first: bytes 25, 26 are the socket, 27 to 30 the type.
    EXPECT_EQ(0x01, body[25 - 4]);
    EXPECT_EQ(0x02, body[26 - 4]);

    const SignalType* type = SignalRegistry::instance().find(FCClusterRemoteSig::CLASS_ID, SignalRegistry::LIST_SIGNALS);
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(std::string("FCClusterRemoteSig"), type->getName());

    FCClusterRemoteSig read;
    ASSERT_TRUE(readFromOutside(read, plain(7, "00000001 00000008 FFFFFFFF")));
    int32_t number = 0;
    int32_t parameter = 0;
    read.getEvent(number, parameter);
    EXPECT_EQ(FCClusterRemoteSig::CLUSTER_EVENT, read.getCommandType());
    EXPECT_EQ(8, number);
    EXPECT_EQ(-1, parameter);
    EXPECT_EQ(7, read.rsid);
}

TEST(FCClusterSigTest, AnUnknownTypeFromAPeerIsTracedAndReadNoFurtherButWritingItIsAFault)
{
    PanicRecorder panics;
    TraceServerFixture server;
    TraceTestBlock block("ClusterSigTrace");
    bool complete = false;
    FCClusterRemoteSig read;
    const std::vector<std::string> lines =
        block.RunAndCollect([&] { complete = readFromOutside(read, plain(7, "00000002")); });
    EXPECT_TRUE(complete);
    EXPECT_EQ(2, read.getCommandType());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(lines[0].ends_with("FCClusterCommandSig::SerializeData(): unknown type 2")) << lines[0];
    // The fields after an unknown type are not read: a longer stream is one byte too many.
    FCClusterRemoteSig longer;
    EXPECT_FALSE(readFromOutside(longer, plain(7, "00000002 00000003")));
    EXPECT_TRUE(panics.Texts().empty());

    FCClusterRemoteSig unset;
    (void)bytesOf(unset);
    EXPECT_FALSE(panics.Texts().empty());
    EXPECT_EQ("FCClusterCommandSig::SerializeData(): unknown type 0", panics.Texts().front());
}

TEST(FCClusterSigTest, BroadcastPayloadsAndACounterAbove32767)
{
    struct Case
    {
        int16_t event;
        uint16_t value;
        const char* payload;
    };
    const Case cases[] = {{1, 300, "0001 012C"}, {2, 1, "0002 0001"}, {1, 40000, "0001 9C40"}, {1, 65535, "0001 FFFF"}};
    for (const Case& entry : cases)
    {
        FCClusterBroadcastSig broadcast(entry.event, entry.value);
        EXPECT_EQ(hex(entry.payload), bytesOf(broadcast));
        FCClusterBroadcastSig read(0, 0);
        ASSERT_TRUE(readFromOutside(read, hex(entry.payload)));
        EXPECT_EQ(entry.event, read.event);
        EXPECT_EQ(entry.value, read.value);
    }
}
