// The LAN transport as a LAN client sees it: a TCP client on the loopback address that exchanges
// 10-byte bus messages with the firmware. The test drives the accept poll of "HybridCanConnection" by
// hand; every controller listens on a port of its own that the system picks.
#include "VeltoLanCtrl.h"

#include "HybridCanClientListSig.h"
#include "HybridCanDebugSig.h"
#include "HybridCanSig.h"
#include "NmtMessages.h"
#include "SocketLayer.h"
#include "TextHelper.h"
#include "VeltoIf.h"
#include "VeltoPipeCtrl.h"
#include "VeltoTxProc.h"

#include "BusTestSupport.h"
#include "CmdLineParams.h"
#include "FileSystemForcedLines.h"
#include "LanTestClient.h"
#include "OSUtilHunt.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// The port of the controllers made while it lives.
struct LanPort
{
    explicit LanPort(uint16_t port) { VeltoLanCtrl::SetPort(port); }
    ~LanPort() { VeltoLanCtrl::ResetPort(); }
};

// A bus interface with a recording bus controller and a LAN controller, a transmit and a router
// process that keep what reaches them, and a receive process that keeps what reaches the rings.
struct LanBus
{
    explicit LanBus(uint16_t port = 0)
        : portSetting(port), ticks(100, 950, 50), controller(new RecordingCtrl), lan(new VeltoLanCtrl),
          bus(controller, lan, 16), transmitProcess(transmit, "LanTestTransmit"), routerProcess(router, "LanTestRouter"),
          reader(bus, "LanTestReceive")
    {
        controller->state = VeltoIf::STATE_OFFLINE;
        bus.Init(reader.Pid(), transmitProcess.pid, routerProcess.pid);
        reader.Go();
        WaitUntil([&] { return OSUtil::Hunt("HybridCanConnection", 0, &lanPid, nullptr); });
    }
    uint16_t Port()
    {
        WaitUntil([&] { return lan->GetListenPort() != 0; }, "the listening socket");
        return lan->GetListenPort();
    }
    // One accept poll of "HybridCanConnection".
    void Poll() { ManualTicks::Tick(lanPid); }
    bool WaitLan(int state)
    {
        return WaitUntil([&] { return lan->Supervise() == state; }, "LAN state " + std::to_string(state));
    }
    // A client connected and accepted.
    std::unique_ptr<LanTestClient> Accepted()
    {
        auto client = std::make_unique<LanTestClient>(Port());
        EXPECT_TRUE(client->Connected());
        Poll();
        EXPECT_TRUE(WaitLan(VeltoIf::STATE_ONLINE));
        return client;
    }
    // The messages that reached the transmit process for the bus, from index on.
    HybridCanSig* Relayed(size_t index)
    {
        EXPECT_TRUE(transmit.WaitForCount(index + 1));
        return transmit.At<HybridCanSig>(index);
    }

    LanPort portSetting;
    ManualTicks ticks;
    RecordingCtrl* controller;
    VeltoLanCtrl* lan;
    VeltoIf bus;
    CollectorProcess transmit;
    BusProcess transmitProcess;
    CollectorProcess router;
    BusProcess routerProcess;
    RingReader reader;
    int32_t lanPid = 0;
};

VeltoMessage Message(uint16_t descriptor, uint8_t first)
{
    VeltoMessage message;
    message.descriptor = descriptor;
    for (uint8_t i = 0; i < 8; ++i)
        message.data[i] = static_cast<uint8_t>(first + i);
    return message;
}

void ExpectSameMessage(const VeltoMessage& expected, const VeltoMessage& actual)
{
    EXPECT_EQ(expected.descriptor, actual.descriptor);
    EXPECT_EQ(std::vector<uint8_t>(expected.data, expected.data + 8), std::vector<uint8_t>(actual.data, actual.data + 8));
}
} // namespace

TEST(VeltoLanCtrl, AClientsMessageGoesToTheBusAndToThisFirmwareAlsoWhenItArrivesInPieces)
{
    LanBus lan;
    auto client = lan.Accepted();
    // The new client hears every node: network management restarts everywhere.
    ASSERT_TRUE(lan.router.WaitForCount(1));
    auto* restart = lan.router.At<NodeControlSig>(0);
    ASSERT_NE(nullptr, restart);
    EXPECT_EQ(128, restart->GetByte(0));
    EXPECT_EQ(128, restart->GetTargetNode());
    EXPECT_EQ(NodeControlSig::CONTROL_RESTART, restart->GetControlCode());
    EXPECT_EQ(0u, restart->GetParameter());

    client->SendBytes({0x12, 0x34, 0x00, 1, 2});
    client->SendBytes({3, 4, 5, 6, 7});
    HybridCanSig* relayed = lan.Relayed(0);
    ASSERT_NE(nullptr, relayed);
    ExpectSameMessage(Message(0x1234, 0), relayed->Message());
    ASSERT_TRUE(lan.reader.WaitForCount(1));
    EXPECT_EQ(std::vector<uint16_t>{0x1234}, lan.reader.Received());

    // A message for a node that is not here goes to the bus only.
    VeltoMessage toNode7;
    VeltoMsgBuild(toNode7, 9, true, 3, 7);
    VeltoMsgSetHeader(toNode7, VELTO_S_TO_ONE, 7);
    client->SendMessage(toNode7);
    client->SendMessage(Message(0x0028, 0));
    ASSERT_NE(nullptr, lan.Relayed(2));
    ASSERT_TRUE(lan.reader.WaitForCount(2));
    EXPECT_EQ((std::vector<uint16_t>{0x1234, 0x0028}), lan.reader.Received());
}

TEST(VeltoLanCtrl, EveryMessageTheFirmwareSendsAndEveryMessageFromTheBusReachesTheClient)
{
    LanBus lan;
    VeltoMessage message = Message(0x1234, 0xA0);
    EXPECT_FALSE(lan.bus.SendTo(message, "LAN"));  // nobody connected
    EXPECT_EQ(VeltoIf::STATE_OFFLINE, lan.bus.GetState());
    auto client = lan.Accepted();
    // The LAN alone makes the interface online; a send goes to every transport that is online.
    EXPECT_EQ(VeltoIf::STATE_ONLINE, lan.bus.GetState());
    EXPECT_TRUE(lan.bus.Send(message));
    uint8_t wire[10];
    ASSERT_TRUE(client->Read(wire));
    EXPECT_EQ(0x12, wire[0]);
    EXPECT_EQ(0x34, wire[1]);
    EXPECT_EQ(0xA7, wire[9]);
    EXPECT_EQ(0u, lan.controller->SentCount());  // the bus is offline
    lan.controller->state = VeltoIf::STATE_ONLINE;
    lan.bus.GetState();
    EXPECT_TRUE(lan.bus.Send(Message(0x0548, 1)));
    ExpectSameMessage(Message(0x0548, 1), client->ReadMessage());
    EXPECT_EQ(1u, lan.controller->SentCount());
    // What a bus controller received, the hub's control messages included, is passed on as it is.
    EXPECT_TRUE(lan.bus.SendTo(Message(0x0000, 3), "LAN"));
    ExpectSameMessage(Message(0x0000, 3), client->ReadMessage());
    EXPECT_FALSE(lan.bus.SendTo(message, "lan"));
}

TEST(VeltoLanCtrl, ASecondClientIsRefusedAndANewOneIsAcceptedAfterTheFirstHasGone)
{
    LanBus lan;
    auto first = lan.Accepted();
    LanTestClient second(lan.Port());
    lan.Poll();
    EXPECT_TRUE(second.ClosedByServer());
    EXPECT_EQ(VeltoIf::STATE_ONLINE, lan.lan->Supervise());
    first->Close();
    ASSERT_TRUE(lan.WaitLan(VeltoIf::STATE_OFFLINE));
    auto third = lan.Accepted();
    third->SendMessage(Message(0x0028, 9));
    ASSERT_NE(nullptr, lan.Relayed(0));
}

TEST(VeltoLanCtrl, AClientThatSendsGarbageHalfAMessageOrGoesMidMessageNeverStopsTheBus)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool reset;
        size_t messages;
    };
    std::vector<uint8_t> garbage(25);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(0xFF - i * 13);
    const std::vector<Case> cases = {
        {"garbage, then close", garbage, false, 2},
        {"half a message, then close", {0x12, 0x34, 1, 2, 3}, false, 0},
        {"half a message, then reset", {0x12, 0x34, 1}, true, 0},
        {"nothing, then reset", {}, true, 0},
    };
    PanicRecorder panics;
    LanBus lan;
    size_t relayed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto client = lan.Accepted();
        if (!c.bytes.empty())
            client->SendBytes(c.bytes);
        if (c.reset)
            client->Reset();
        else
            client->Close();
        ASSERT_TRUE(lan.WaitLan(VeltoIf::STATE_OFFLINE));
        relayed += c.messages;
        // The relayed messages were queued before the connection ended; the collector takes them on
        // its own thread.
        EXPECT_TRUE(lan.transmit.WaitForCount(relayed));
        EXPECT_EQ(relayed, lan.transmit.Count());
    }
    // The garbage went out as the client sent it, bytes 0 to 9 and 10 to 19; the rest was dropped.
    ExpectSameMessage(VeltoPipeCtrl::Decode(garbage.data()), lan.Relayed(0)->Message());
    ExpectSameMessage(VeltoPipeCtrl::Decode(garbage.data() + 10), lan.Relayed(1)->Message());
    auto last = lan.Accepted();
    last->SendMessage(Message(0x0028, 1));
    ASSERT_NE(nullptr, lan.Relayed(relayed));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoLanCtrl, ASendThatFailsEndsTheConnectionNotTheProgram)
{
    PanicRecorder panics;
    LanBus lan;
    auto client = lan.Accepted();
    client->Reset();
    // Whichever side notices the reset first, the connection ends and the program goes on.
    for (int i = 0; i < 50 && lan.lan->Supervise() == VeltoIf::STATE_ONLINE; ++i)
        lan.bus.SendTo(Message(0x0548, static_cast<uint8_t>(i)), "LAN");
    ASSERT_TRUE(lan.WaitLan(VeltoIf::STATE_OFFLINE));
    EXPECT_FALSE(lan.bus.SendTo(Message(0x0548, 0), "LAN"));
    auto next = lan.Accepted();
    EXPECT_TRUE(lan.bus.SendTo(Message(0x0548, 7), "LAN"));
    ExpectSameMessage(Message(0x0548, 7), next->ReadMessage());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoLanCtrl, AClientThatStopsReadingIsDroppedInsteadOfPilingUpTheBusTraffic)
{
    PanicRecorder panics;
    VeltoLanCtrl::SetClientSendTimeout(100);
    LanBus lan;
    auto client = lan.Accepted();
    VeltoLanCtrl::ResetClientSendTimeout();
    // The client reads nothing: once the socket buffers are full, the send waits in vain and fails.
    const VeltoMessage message = Message(0x0548, 1);
    bool dropped = false;
    for (int batch = 0; batch < 2000 && !dropped; ++batch)
    {
        for (int i = 0; i < 1000; ++i)
            lan.bus.SendTo(message, "LAN");
        dropped = lan.lan->Supervise() != VeltoIf::STATE_ONLINE;
        if (!dropped)
            OSUtil::Delay(1);
    }
    EXPECT_TRUE(dropped);
    ASSERT_TRUE(lan.WaitLan(VeltoIf::STATE_OFFLINE));
    auto next = lan.Accepted();
    EXPECT_TRUE(lan.bus.SendTo(Message(0x0548, 7), "LAN"));
    ExpectSameMessage(Message(0x0548, 7), next->ReadMessage());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoLanCtrl, DebugCommandsListTheConnectionAndShutItDown)
{
    LanBus lan;
    FileSystemForcedLines forced;
    OSUtil::Send(new HybridCanDebugSig(HybridCanDebugSig::COMMAND_LIST), lan.lanPid);
    ASSERT_TRUE(WaitUntil([&] { return forced.Get().size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"Open LAN Connections (Hybrid-CAN)", "Node, Socket, Peer-Addr, Peer-Port",
                                        "----------------------------------"}),
              forced.Take());
    auto client = lan.Accepted();
    OSUtil::Send(new HybridCanDebugSig(HybridCanDebugSig::COMMAND_LIST), lan.lanPid);
    ASSERT_TRUE(WaitUntil([&] { return forced.Get().size() == 4; }));
    const std::string line = forced.Get()[3];
    EXPECT_EQ("0, ", line.substr(0, 3));
    const std::string tail = ", 127.0.0.1, " + std::to_string(client->LocalPort());
    EXPECT_EQ(tail, line.substr(line.size() - tail.size()));

    OSUtil::Send(new HybridCanDebugSig(HybridCanDebugSig::COMMAND_SHUTDOWN), lan.lanPid);
    EXPECT_TRUE(client->ClosedByServer());
    ASSERT_TRUE(lan.WaitLan(VeltoIf::STATE_OFFLINE));
}

TEST(VeltoLanCtrl, TheClientListAnswersThePeersAddress)
{
    LanBus lan;
    CollectorProcess asker;
    BusProcess askerProcess(asker, "LanTestAsker");
    OSUtil::SendAs(new HybridCanClientListSig, lan.lanPid, askerProcess.pid);
    ASSERT_TRUE(asker.WaitForCount(1));
    uint32_t value = 0;
    ASSERT_NE(nullptr, asker.At<HybridCanClientListSig>(0));
    EXPECT_FALSE(asker.At<HybridCanClientListSig>(0)->GetValue(0, value));

    auto client = lan.Accepted();
    OSUtil::SendAs(new HybridCanClientListSig, lan.lanPid, askerProcess.pid);
    ASSERT_TRUE(asker.WaitForCount(2));
    HybridCanClientListSig* list = asker.At<HybridCanClientListSig>(1);
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->GetValue(0, value));
    EXPECT_EQ(LoopbackAddress(), value);
    EXPECT_FALSE(list->GetValue(1, value));
}

TEST(VeltoLanCtrl, APortAlreadyTakenLeavesTheLanServiceOffWithoutAMessage)
{
    const int32_t taken = socketOpenTcp(0, LoopbackAddress(), true);
    ASSERT_NE(-1, taken);
    ASSERT_EQ(0, socketListen(taken, 1));
    PanicRecorder panics;
    FileSystemForcedLines forced;
    {
        LanBus lan(static_cast<uint16_t>(socketGetLocalPort(taken)));
        // A round trip to the process: its start is over.
        CollectorProcess asker;
        BusProcess askerProcess(asker, "LanTestAsker");
        OSUtil::SendAs(new HybridCanClientListSig, lan.lanPid, askerProcess.pid);
        ASSERT_TRUE(asker.WaitForCount(1));
        EXPECT_EQ(0, lan.lan->GetListenPort());
        lan.Poll();
        EXPECT_EQ(VeltoIf::STATE_OFFLINE, lan.bus.GetState());
    }
    socketClose(taken);
    EXPECT_TRUE(panics.Texts().empty());
    EXPECT_TRUE(forced.Get().empty());
}

TEST(VeltoLanCtrl, NoCapAnywhereInTheCommandLineLeavesOutTheLanController)
{
    const std::string saved = GetCmdLineParams();
    struct Case
    {
        const char* commandLine;
        bool lan;
    };
    for (const Case& c : {Case{"PelkoHost /PIPE p", true}, Case{"PelkoHost /nocap", false}, Case{"PelkoHost x/NOCAPy", false}})
    {
        SCOPED_TRACE(c.commandLine);
        SetCmdLineParams(c.commandLine);
        VeltoIf bus("\\\\.\\pipe\\LanCtrlTestUnused", 512);
        EXPECT_EQ(c.lan, bus.GetLanController() != nullptr);
    }
    SetCmdLineParams(saved.c_str());
}

TEST(VeltoLanCtrl, TheTransmitProcessRelaysAClientsMessageOnTheBusControllerAtOnce)
{
    auto* controller = new RecordingCtrl;
    VeltoIf bus(controller, 4);
    VeltoTxProc tx;
    tx.SetBusInterface(&bus);
    BusProcess process(tx, "VeltoTxProcess");
    // No state is checked: the bus controller decides.
    controller->state = VeltoIf::STATE_OFFLINE;
    OSUtil::Send(new HybridCanSig(Message(0x1234, 0x10)), process.pid);
    ASSERT_TRUE(WaitUntil([&] { return controller->SentCount() == 1; }));
    ExpectSameMessage(Message(0x1234, 0x10), controller->Sent()[0]);
    controller->accept = false;
    OSUtil::Send(new HybridCanSig(Message(0x0548, 0x20)), process.pid);
    ASSERT_TRUE(WaitUntil([&] { return controller->SentCount() == 2; }));
}
