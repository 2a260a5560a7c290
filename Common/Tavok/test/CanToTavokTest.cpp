#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CanToTavok.h"
#include "CommandHandlerFixture.h"
#include "NetworkSig.h"
#include "PanicRecorder.h"
#include "TavokSig.h"
#include "VeltoToTavokRegSig.h"
#include "VeltoToTavokSig.h"

namespace
{
// A bus transport between a fake bus process "VeltoNmtProcess" and a fake dispatcher; the test's own
// process sends the units and gets them back.
struct CanToTavokTest : testing::Test
{
    // Starts a transport for the channel and takes the registration that it gives the bus.
    SignalHandle<VeltoToTavokRegSig> StartTransport(uint32_t channel, uint8_t source)
    {
        transport.setChannel(channel);
        transport.setSource(source);
        transport.setDispatcher(dispatcherProcess.pid);
        OSUtil::StartProcess(transportProcess.pid);
        return bus.TakeOne<VeltoToTavokRegSig>();
    }

    // What the bus does with an arriving transfer: the registration makes the signal, which is filled
    // with the bytes and given to the transport.
    void Arrive(VeltoToTavokRegSig& registration, uint8_t node, const Bytes& bytes, uint32_t error = 0)
    {
        VeltoClientDataSig* transfer = registration.CreateDataSig();
        ASSERT_NE(nullptr, transfer);
        transfer->node = node;
        transfer->length = static_cast<uint16_t>(bytes.size());
        if (!bytes.empty())
            transfer->CopyInboundData(bytes.data());
        transfer->error = error;
        ASSERT_TRUE(transfer->ReturnToClient());
    }

    SignalCollector bus;
    SignalCollector dispatcher;
    ScopedProcess busProcess{bus, "VeltoNmtProcess"};
    ScopedProcess dispatcherProcess{dispatcher, "FakeDispatcher"};
    CanToTavok transport;
    ScopedProcess transportProcess{transport, "CanConnection", 0, false};
};

TEST_F(CanToTavokTest, RegistersItsChannelWithTheBus)
{
    SignalHandle<VeltoToTavokRegSig> registration = StartTransport(3, 3);
    ASSERT_TRUE(registration);
    EXPECT_EQ(transportProcess.pid, registration->clientPid);
    EXPECT_EQ(3u, registration->channel);
    EXPECT_EQ(dispatcherProcess.pid, registration->getDispatcherPid());
    EXPECT_EQ(3, registration->getSource());
}

TEST_F(CanToTavokTest, AUnitLeavesAsOneTransferAndItsOutcomeGoesBackToItsSender)
{
    const struct
    {
        uint32_t channel;
        uint32_t error;
        int32_t kind;
    } cases[] = {{9, 0, TavokSig::KIND_DONE}, {3, 0, TavokSig::KIND_DONE}, {9, 7, TavokSig::KIND_TRANSMIT_ERROR}};
    SignalHandle<VeltoToTavokRegSig> registration = StartTransport(9, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        transport.setChannel(c.channel);  // read by the transport's process only when a unit comes
        OSUtil::Send(MakeUnit({0x11, 0x22, 0x33}, MakeSid(0, 5, 0x0812)), transportProcess.pid);
        SignalHandle<VeltoToTavokSig> transfer = bus.TakeOne<VeltoToTavokSig>();
        ASSERT_TRUE(transfer);
        EXPECT_EQ(c.channel, transfer->channel);
        EXPECT_EQ(5u, transfer->destination);
        EXPECT_EQ(transportProcess.pid, transfer->clientPid);
        ASSERT_EQ(7u, transfer->length);
        Bytes wire(transfer->length);
        transfer->CopyOutboundData(wire.data());
        EXPECT_EQ((Bytes{0x00, 0x07, 0x08, 0x12, 0x11, 0x22, 0x33}), wire);
        transfer->error = c.error;
        ASSERT_TRUE(transfer.release()->ReturnToClient());
        SignalHandle<TavokSig> unit = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
        ASSERT_TRUE(unit);
        EXPECT_EQ(c.kind, unit->getKind());
        EXPECT_EQ(static_cast<int32_t>(c.error), unit->getErr());
        EXPECT_EQ((Bytes{0x11, 0x22, 0x33}), DataOf(*unit));
    }
}

TEST_F(CanToTavokTest, AReceivedUnitReachesTheDispatcherWithTheSourceAndThePeer)
{
    SignalHandle<VeltoToTavokRegSig> registration = StartTransport(3, 3);
    ASSERT_TRUE(registration);
    Arrive(*registration, 7, {0x00, 0x06, 0xF8, 0x01, 0xAB, 0xCD});
    SignalHandle<TavokSig> unit = dispatcher.TakeOne<TavokSig>();
    ASSERT_TRUE(unit);
    EXPECT_EQ(MakeSid(3, 7, 0xF801), unit->getSid());
    EXPECT_EQ(TavokSig::KIND_DATA, unit->getKind());
    EXPECT_EQ((Bytes{0xAB, 0xCD}), DataOf(*unit));
    EXPECT_EQ(transportProcess.pid, unit->getSender());

    // A failed reception reaches the dispatcher as well, with the bus's status.
    Arrive(*registration, 8, {0x00, 0x05, 0xF8, 0x01, 0x01}, 4);
    unit = dispatcher.TakeOne<TavokSig>();
    ASSERT_TRUE(unit);
    EXPECT_EQ(TavokSig::KIND_TRANSMIT_ERROR, unit->getKind());
    EXPECT_EQ(4, unit->getErr());
    EXPECT_EQ(8, unit->getNode());
}

// The transfer's length is the unit's: a transfer that cannot be a unit, or whose head names another
// length, is dropped; the next one passes.
TEST_F(CanToTavokTest, ATransferThatIsNoUnitIsDropped)
{
    const Bytes cases[] = {
        {},
        {0x00},
        {0x00, 0x04, 0xF8, 0x01},              // a head without data
        {0x00, 0x09, 0xF8, 0x01, 0x01},        // the head names more than came
        {0x00, 0x05, 0xF8, 0x01, 0x01, 0x02},  // and less
        {0x00, 0x02, 0xF8, 0x01, 0x01},        // less than a head
    };
    SignalHandle<VeltoToTavokRegSig> registration = StartTransport(9, 0);
    ASSERT_TRUE(registration);
    for (const Bytes& bytes : cases)
        Arrive(*registration, 4, bytes);
    Arrive(*registration, 4, {0x00, 0x05, 0xFF, 0xFD, 0x01});
    SignalHandle<TavokSig> unit = dispatcher.TakeOne<TavokSig>();
    ASSERT_TRUE(unit);
    EXPECT_EQ(MakeSid(0, 4, 0xFFFD), unit->getSid());
    EXPECT_EQ((Bytes{0x01}), DataOf(*unit));
    EXPECT_EQ(0u, dispatcher.Count());
}

TEST_F(CanToTavokTest, NetworkChangesOfTheChannelsNodesReachTheDispatcher)
{
    const struct
    {
        uint32_t channel;
        uint32_t change;
        uint32_t attributes;
        bool reported;
        int32_t nodeType;
        int32_t event;
    } cases[] = {
        {9, 2, 0x0002, true, NetworkSig::MASTER, NetworkSig::NEW_NODE},
        {9, 3, 0x0406, true, NetworkSig::MASTER, NetworkSig::REMOVED_NODE},
        {9, 2, 0x0004, true, NetworkSig::SLAVE, NetworkSig::NEW_NODE},
        {9, 0, 0x0002, true, NetworkSig::MASTER, NetworkSig::NEW_LOCAL_NODE},
        {9, 1, 0x0002, true, NetworkSig::MASTER, NetworkSig::REMOVED_LOCAL_NODE},
        {9, 4, 0x0002, true, NetworkSig::MASTER, NetworkSig::NO_EVENT},
        {9, 2, 0x0000, false, 0, 0},
        {9, 2, 0x0400, false, 0, 0},
        {3, 2, 0x0000, true, NetworkSig::CONTROLLER, NetworkSig::NEW_NODE},
        {3, 3, 0x0000, true, NetworkSig::CONTROLLER, NetworkSig::REMOVED_NODE},
        {3, 2, 0x0002, false, 0, 0},
        {3, 2, 0x0004, false, 0, 0},
        {3, 2, 0x0010, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.change << " " << c.attributes);
        const uint8_t source = c.channel == 9 ? 0 : 3;
        VeltoToTavokRegSig registration(transportProcess.pid, c.channel, dispatcherProcess.pid, source);
        registration.NetworkNotice(c.change, 12, c.attributes, "G1", "S1", 0);
        // A marker behind the change shows whether one was sent.
        OSUtil::Send(new NetworkSig(), dispatcherProcess.pid);
        ASSERT_TRUE(dispatcher.WaitForCount(1));
        std::vector<SignalHandle<>> sent;
        ASSERT_TRUE(WaitUntil([&] {
            for (SignalHandle<>& signal : dispatcher.Take())
                sent.push_back(std::move(signal));
            return !sent.empty() && signalCast<NetworkSig>(sent.back().get())->getSource() == 255;
        }));
        ASSERT_EQ(c.reported ? 2u : 1u, sent.size());
        if (!c.reported)
            continue;
        auto* event = signalCast<NetworkSig>(sent[0].get());
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(source, event->getSource());
        EXPECT_EQ(12, event->getNode());
        EXPECT_EQ(c.nodeType, event->getNodeType());
        EXPECT_EQ(c.event, event->getEvent());
        EXPECT_EQ(c.attributes, event->getAttributes());
    }
}

TEST(CanToTavokStartTest, AMissingBusOrSettingIsFatalAndNothingIsRegistered)
{
    const struct
    {
        bool withBus;
        bool withDispatcher;
        uint32_t channel;
        uint8_t source;
        const char* panic;
    } cases[] = {
        {false, true, 9, 0, "Init: VELTO not accessible"},
        {true, false, 9, 0, "Init: TAVOK not accessible"},
        {true, false, CanToTavok::NO_CHANNEL, CanToTavok::NO_SOURCE, "Init: TAVOK not accessible"},
        {true, true, CanToTavok::NO_CHANNEL, 0, "Init: no channel selected"},
        {true, true, 9, CanToTavok::NO_SOURCE, "Init: TAVOK source undefined"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.panic);
        PanicRecorder panics;
        SignalCollector bus;
        std::unique_ptr<ScopedProcess> busProcess;
        if (c.withBus)
            busProcess = std::make_unique<ScopedProcess>(bus, "VeltoNmtProcess");
        CanToTavok transport;
        if (c.withDispatcher)
            transport.setDispatcher(OSUtil::GetCurrentPid());
        transport.setChannel(c.channel);
        transport.setSource(c.source);
        {
            ScopedProcess transportProcess(transport, "CanConnection");
            ASSERT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
        }
        EXPECT_EQ(std::vector<std::string>{c.panic}, panics.Texts());
        EXPECT_EQ(0u, bus.Count());
    }
}
} // namespace
