/*
 * Compares the written bytes of the two signals with hand-written hex and reads such hex back
 * through readFromOutside, as a stream from a peer. Writing and reading are checked against the
 * same literals, so a matching mistake in both directions cannot hide. A type that has no form is
 * tested both ways: the read fails with a trace line and no panic, while writing it panics.
 */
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
    // 258 is 0x0102, so its two bytes differ and a swapped byte order would show.
    event.rsid = 258;
    // The body is 21 header bytes, 2 for the socket and three 4-byte fields, 35 in all; measure
    // adds the 4 bytes of the class id.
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
    // FFFFFFFF has to come back as -1, so the parameter is read as a signed number.
    ASSERT_TRUE(readFromOutside(read, plain(7, "00000001 00000008 FFFFFFFF")));
    int32_t number = 0;
    int32_t parameter = 0;
    read.getEvent(number, parameter);
    EXPECT_EQ(FCClusterRemoteSig::CLUSTER_EVENT, read.getCommandType());
    EXPECT_EQ(8, number);
    EXPECT_EQ(-1, parameter);
    EXPECT_EQ(7, read.rsid);
}

TEST(FCClusterSigTest, AnUnknownTypeFromAPeerIsTracedAndFailsTheReadButWritingItIsAFault)
{
    PanicRecorder panics;
    TraceServerFixture server;
    TraceTestBlock block("ClusterSigTrace");
    struct Case
    {
        const char* fields;
        const char* text;
    };
    // With or without the fields of a cluster event behind it, a type other than 1 has no form.
    const Case cases[] = {{"00000002", "FCClusterCommandSig::SerializeData(): unknown type 2"},
                          {"00000000 00000003 00000000", "FCClusterCommandSig::SerializeData(): unknown type 0"},
                          {"FFFFFFFF 00000003", "FCClusterCommandSig::SerializeData(): unknown type -1"}};
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.fields);
        const Bytes stream = plain(7, entry.fields);
        // Starts as true, so only the read itself can make the check below pass.
        bool complete = true;
        const std::vector<std::string> lines = block.RunAndCollect([&] {
            FCClusterRemoteSig read;
            complete = readFromOutside(read, stream);
        });
        EXPECT_FALSE(complete);
        ASSERT_EQ(1u, lines.size());
        // Only the end of the trace line is compared, whereas the codec's error string further
        // down must match in full.
        EXPECT_TRUE(lines[0].ends_with(entry.text)) << lines[0];

        // The whole stream, as a peer's broker hands it on, is refused with the same text.
        Bytes whole = {0, 0, 0, static_cast<uint8_t>(FCClusterRemoteSig::CLASS_ID)};
        // Only the lowest of the four class id bytes is filled, which holds while CLASS_ID fits
        // into one byte.
        whole.insert(whole.end(), stream.begin(), stream.end());
        std::string error;
        SigBase* signal = nullptr;
        (void)block.RunAndCollect([&] {
            signal = SignalCodec::read(whole.data(), static_cast<uint32_t>(whole.size()),
                                       SignalCodec::Origin::Outside, &error);
        });
        EXPECT_EQ(nullptr, signal);
        EXPECT_EQ(entry.text, error);
    }
    // This has to stand before the write below, which is expected to panic.
    EXPECT_TRUE(panics.Texts().empty());

    FCClusterRemoteSig unset;
    (void)bytesOf(unset);
    // bytesOf runs a size pass and then a write pass, so the panic may be recorded more than once;
    // only the first text is compared.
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
    // 40000 is 0x9C40, which a signed 16-bit counter would give back as -25536; 65535 is the
    // largest value the field holds.
    const Case cases[] = {{1, 300, "0001 012C"}, {2, 1, "0002 0001"}, {1, 40000, "0001 9C40"}, {1, 65535, "0001 FFFF"}};
    for (const Case& entry : cases)
    {
        FCClusterBroadcastSig broadcast(entry.event, entry.value);
        // A broadcast's body is just its four payload bytes, hence hex and not plain, which would
        // put header and socket in front.
        EXPECT_EQ(hex(entry.payload), bytesOf(broadcast));
        FCClusterBroadcastSig read(0, 0);
        ASSERT_TRUE(readFromOutside(read, hex(entry.payload)));
        EXPECT_EQ(entry.event, read.event);
        EXPECT_EQ(entry.value, read.value);
    }
}
