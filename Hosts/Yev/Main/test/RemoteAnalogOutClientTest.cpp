#include "RemoteAnalogOutClient.h"

#include "CanSlaveAppSig.h"
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "ManualTimers.h"
#include "ParElemKinds.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "ServiceInfoSig.h"
#include "SlaveCoreTestSupport.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

const char* const PARTNER = "P5109K:DEAAB09101";
constexpr uint16_t CONNECTION = 7;
constexpr int32_t TOKEN_SOURCE = 21804;

// A power of ten near 1000 / counts per unit: the first that makes it at least 1, one more when that is
// above 5.
TEST(RemoteAnalogOutClientResolutionTest, TheListedResolutionIsAPowerOfTenOfTheCountsPerUnit)
{
    const struct
    {
        double counts;
        double resolution;
    } cases[] = {
        {1000000000.0, 1e-6}, {200000000.0, 1e-6}, {100000000.0, 1e-5}, {300000000.0, 1e-6}, {1000.0, 1.0},
        {200.0, 1.0},         {100.0, 10.0},       {-1000000.0, 1e-3},  {0.0, 10.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.resolution, RemoteAnalogOutClient::resolution(c.counts)) << c.counts;
}

// The client in a block of its own; the broker, the parser and the box's proxy are played by the test.
class RemoteAnalogOutClientTest : public ::testing::Test
{
protected:
    RemoteAnalogOutClientTest()
    {
        client.Make([] { return new RemoteAnalogOutClient; },
                    {{"Remote", remote.pid}, {"Parser", parser.pid}, {"CanSlaveProxy", proxy.pid}});
        client.Init(1);
        client.Init(2);
        auto* info = new ServiceInfoSig();
        info->services.push_back({"AnalogOut", PARTNER, remote.pid, 0});
        OSUtil::SendAs(info, client->GetPid(), remote.pid);
        SignalHandle<ConnectSig> request = remote.Take<ConnectSig>();
        EXPECT_NE(nullptr, request);
        EXPECT_EQ(PARTNER, request == nullptr ? "" : request->moduleId);
    }

    void Send(SigBase* signal) { OSUtil::SendAs(signal, client->GetPid(), remote.pid); }
    // The reply code of REMA:SRC with the address and channel.
    int32_t Source(const std::string& address, int32_t channel)
    {
        auto* command = new TotabSignal(TOKEN_SOURCE);
        command->setArgList(std::make_unique<ParElemStr>(address.c_str(), ParElem::DIR_INOUT, false, 1, false));
        command->getArgList()->setNext(std::make_unique<ParElemInt>(channel, ParElem::DIR_INOUT, false, 1, false));
        OSUtil::SendAs(command, client->GetPid(), parser.pid);
        SignalHandle<TotabSignal> answered = parser.Take<TotabSignal>();
        return answered == nullptr ? -1 : answered->getReplyCode();
    }
    void Confirm()
    {
        auto* answer = new ConnectSig("AnalogOut", PARTNER);
        answer->rsid = CONNECTION;
        Send(answer);
    }
    void List(uint16_t connection)
    {
        auto* list = new RemoteAnalogOutListSig();
        list->rsid = connection;
        list->setChannelIds({0});
        list->setTexts1({"Analog In"});
        list->setTexts2({"V"});
        list->setNumbers1({FixedPoint(-1)});
        list->setNumbers2({FixedPoint(1)});
        list->setNumbers3({FixedPoint(1000000000)});
        Send(list);
    }
    void Data(const std::vector<uint32_t>& values)
    {
        auto* data = new RemoteAnalogOutDataSig();
        data->rsid = CONNECTION;
        data->setValues(values);
        Send(data);
    }
    // Returns once the client has handled everything sent to it before: a command of no token comes back.
    void Settle()
    {
        OSUtil::SendAs(new TotabSignal(0), client->GetPid(), parser.pid);
        EXPECT_NE(nullptr, parser.Take<TotabSignal>());
    }
    // Everything the DAC got so far: command, then the data bytes.
    std::vector<Bytes> ToDac()
    {
        Settle();
        proxy.Sync();
        std::vector<Bytes> messages;
        for (SignalHandle<CanSlaveAppDataSig> message = proxy.TakeNow<CanSlaveAppDataSig>(); message != nullptr;
             message = proxy.TakeNow<CanSlaveAppDataSig>())
        {
            Bytes bytes(1 + message->getDataLength());
            bytes[0] = message->getCommand();
            (void)message->copyData(bytes.data() + 1, message->getDataLength());
            messages.push_back(bytes);
        }
        return messages;
    }
    size_t Starts()
    {
        size_t starts = 0;
        Settle();
        remote.Sync();
        for (SignalHandle<RemoteAnalogOutCommandSig> command = remote.TakeNow<RemoteAnalogOutCommandSig>();
             command != nullptr; command = remote.TakeNow<RemoteAnalogOutCommandSig>())
        {
            EXPECT_EQ(CONNECTION, command->rsid);
            EXPECT_EQ(10, command->getMode());
            EXPECT_EQ(Rational(1, 100).ToDouble(), command->getScale().ToDouble());
            starts += command->getActive() ? 1 : 0;
        }
        return starts;
    }

    TraceServerFixture server;
    ManualTimers timers;
    TraceTestBlock core{"RemoteAnalogOutClientCore"};
    KeepingProcess remote{"Remote", core.block};
    KeepingProcess parser{"Parser", core.block};
    KeepingProcess proxy{"CanSlaveProxy", core.block};
    ProcessInCore<RemoteAnalogOutClient> client{core};
};

// A partner is connected only once its connection is confirmed and its list holds the channel; a
// disconnect of id 0 names none.
TEST_F(RemoteAnalogOutClientTest, TheSourceIsConnectedOnlyOnceItsPartnerIsConfirmedAndListsTheChannel)
{
    EXPECT_EQ(501, Source("P5109K-DEAAB09101", 0));
    EXPECT_EQ(0, Source(PARTNER, 0));
    EXPECT_EQ(0u, Starts());
    // A list before the confirmation names no partner.
    List(0);
    Send(new DisconnectSig(0));
    EXPECT_EQ(0u, Starts());
    EXPECT_EQ(std::vector<Bytes>{}, ToDac());
    Confirm();
    EXPECT_EQ(0u, Starts());
    List(CONNECTION);
    EXPECT_EQ(1u, Starts());
    EXPECT_EQ((std::vector<Bytes>{{0}}), ToDac());
    EXPECT_EQ(502, Source(PARTNER, 3));
    Send(new DisconnectSig(0));
    EXPECT_EQ(std::vector<Bytes>{}, ToDac());
    // The connection goes: the DAC stops.
    Send(new DisconnectSig(CONNECTION));
    EXPECT_EQ((std::vector<Bytes>{{2}}), ToDac());
}

// The DAC gets blocks of 10 samples, 3 bytes each: more are dropped, a short block is filled with 0;
// during a test mode no samples reach it.
TEST_F(RemoteAnalogOutClientTest, TheDacGetsBlocksOfTenSamplesOutsideItsTests)
{
    Confirm();
    List(CONNECTION);
    EXPECT_EQ(0, Source(PARTNER, 0));
    EXPECT_EQ((std::vector<Bytes>{{0}}), ToDac());
    std::vector<uint32_t> twelve;
    for (uint32_t i = 1; i <= 12; ++i)
        twelve.push_back(0x010203 * i);
    Data(twelve);
    Data({0xABCDEF, 0x123456});
    Bytes full = {1};
    for (uint32_t i = 0; i < 10; ++i)
        for (int shift : {16, 8, 0})
            full.push_back(static_cast<uint8_t>(twelve[i] >> shift));
    Bytes shortBlock = {1, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56};
    shortBlock.resize(31, 0);
    EXPECT_EQ((std::vector<Bytes>{full, shortBlock}), ToDac());

    Send(new EventSignal('x', 127, 1, -1, false));
    Data(twelve);
    Send(new EventSignal('x', 127, 1, -1, false));
    Send(new EventSignal('x', 127, 0, -1, false));
    EXPECT_EQ((std::vector<Bytes>{{2}, {3}, {2}, {0}}), ToDac());
}
}  // namespace
