#include <functional>
#include <string>
#include <vector>

#include "BlinkSig.h"
#include "CommandHandlerBusFixture.h"
#include "UnregSocketSig.h"

namespace
{
using CommandHandlerModulesTest = CommandHandlerBusFixture;

TEST_F(CommandHandlerModulesTest, ANewMasterIsAskedOnceAndItsAnswerAddsItAndOneConfigChangeFollows)
{
    Network(NetworkSig::NEW_NODE, NetworkSig::MASTER, 6, 0x0002);
    Network(NetworkSig::NEW_NODE, NetworkSig::MASTER, 6, 0x0002);
    Sync();
    std::vector<SignalHandle<TavokSig>> requests = BusUnits();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(0x00FFu | 6u << 8 | 0xFFFDu << 16, requests[0]->getSid());
    EXPECT_EQ((Bytes{ControlCode::FIRST_MOD_DESC, 0xFF, 0xFF}), DataOf(*requests[0]));
    EXPECT_EQ((std::vector<StatusLine>{{"COM4", "new node already exists"}}), TakeStatus());
    EXPECT_TRUE(timers.Timers().empty());

    Describe(6, "G1", "S6");
    Join(7, "G1", "S7");
    EXPECT_TRUE(Sync().empty());
    EXPECT_EQ((std::vector<StatusLine>{{"COM1", "new module G1:S6, node 6"}, {"COM1", "new module G1:S7, node 7"}}),
              TakeStatus());
    ASSERT_NE(nullptr, Registry().findModule("G1", "S6"));
    EXPECT_EQ(6, Registry().findModule("G1", "S6")->getNode());
    EXPECT_EQ(0x0002, Registry().findModule("G1", "S6")->getAttributes());

    // The second change restarted the timer: one event, when the last timer expires, to the controller
    // that is connected.
    std::vector<ManualTimers::Timer> running = RunningTimers();
    ASSERT_EQ(1u, running.size());
    EXPECT_EQ(2u, timers.Timers().size());
    EXPECT_EQ(1000u, running[0].timeMs);
    EXPECT_EQ(1, running[0].repetition);
    Send(new TimeOverSignal(0, running[0].handle, 1000, 0));
    std::vector<SignalHandle<>> events = Sync();
    ASSERT_EQ(1u, events.size());
    auto* event = signalCast<TavokSig>(events[0].get());
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, CONTROLLER_NODE, 0xF801), event->getSid());
    EXPECT_EQ((Bytes{ControlCode::EVENT, 0x00, 0x05}), DataOf(*event));
    EXPECT_EQ((std::vector<StatusLine>{{"COM3", "config change, cid 5"}}), TakeStatus());
    EXPECT_TRUE(RunningTimers().empty());
}

TEST_F(CommandHandlerModulesTest, AHiddenMasterIsAddedWithoutConfigChange)
{
    Join(8, "G1", "S8", 0x0402);
    Sync();
    EXPECT_EQ((std::vector<StatusLine>{{"COM1", "new module G1:S8, node 8"}}), TakeStatus());
    EXPECT_TRUE(timers.Timers().empty());
}

// What a peer on the bus can get wrong is reported and changes nothing.
TEST_F(CommandHandlerModulesTest, FaultsOfPeersAreReportedAndIgnored)
{
    Join(6, "G1", "S6");
    Sync();
    TakeStatus();
    const struct
    {
        const char* what;
        std::function<void(CommandHandlerBusFixture&)> act;
        std::vector<StatusLine> status;
    } cases[] = {
        {"an answer from a node never asked", [](auto& t) { t.Describe(9, "G1", "S9"); }, {}},
        {"an answer from the known node again", [](auto& t) { t.Describe(6, "G1", "S6"); }, {}},
        {"a second master at a known node",
         [](auto& t) { t.Network(NetworkSig::NEW_NODE, NetworkSig::MASTER, 6, 0x0002); },
         {{"COM4", "new master already exists"}}},
        {"a node that claims a known module",
         [](auto& t) { t.Join(7, "G1", "S6"); },
         {{"COM4", "A module with identical type and serial number already exists, node 7, G1:S6"}}},
        {"an answer without serial number",
         [](auto& t) { t.Join(10, "G1", ""); },
         {{"COM4", "first mod desc response, wrong format"}}},
        {"an answer cut short",
         [](auto& t) { t.Network(NetworkSig::NEW_NODE, NetworkSig::MASTER, 11, 0x0002);
                       t.FromNode(11, TavokSig::SOCKET_CONTROL_ROUTED, {ControlCode::FIRST_MOD_DESC, 'G'}); },
         {{"COM4", "first mod desc response, wrong format"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.act(*this);
        Sync();
        EXPECT_EQ(c.status, TakeStatus());
        EXPECT_EQ(2u, Registry().moduleCount());
    }
    EXPECT_EQ(1u, timers.Timers().size());
    EXPECT_EQ(6, Registry().findModule("G1", "S6")->getNode());
}

TEST_F(CommandHandlerModulesTest, AMasterThatLeavesTakesItsSlavesAndTheSocketsOfItsBlock)
{
    Join(6, "G1", "S6");
    Join(7, "G1", "S7");
    Network(NetworkSig::NEW_NODE, NetworkSig::SLAVE, 9, 0x0014);
    Announce(ControlCode::NEW_HOST, 6, 9, "G2", "S9");
    Announce(ControlCode::NEW_HOST, 6, 12, "G2", "S12");
    Sync();
    EXPECT_EQ((std::vector<StatusLine>{{"COM1", "new module G1:S6, node 6"},
                                       {"COM1", "new module G1:S7, node 7"},
                                       {"COM1", "new module G2:S9, node 9, host 6"},
                                       {"COM1", "new module G2:S12, node 12, host 6"}}),
              TakeStatus());
    // The attributes of a slave are those of its node when they name a slave, else just the slave bit.
    EXPECT_EQ(0x0014, Registry().findModuleByNode(9)->getAttributes());
    EXPECT_EQ(0x0004, Registry().findModuleByNode(12)->getAttributes());
    EXPECT_EQ(6, Registry().findModuleByNode(12)->getHostNode());

    Network(NetworkSig::REMOVED_NODE, NetworkSig::MASTER, 6, 0x0002);
    std::vector<SignalHandle<>> sent = Sync();
    EXPECT_EQ((std::vector<StatusLine>{{"COM1", "removed module G2:S9, node 9"},
                                       {"COM1", "removed module G2:S12, node 12"},
                                       {"COM1", "removed module G1:S6, node 6"}}),
              TakeStatus());
    ASSERT_EQ(1u, sent.size());
    auto* unregistration = signalCast<UnregSocketSig>(sent[0].get());
    ASSERT_NE(nullptr, unregistration);
    EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, 6, 0x3001), unregistration->getSid());
    EXPECT_EQ(UnregSocketSig::REASON_QUIET, unregistration->getReason());
    EXPECT_EQ((std::vector<uint16_t>{0xF800, 0xF801, 0xF802, 0x3801}), Registry().findController(5)->getSockets());
    EXPECT_EQ((std::vector<uint16_t>{0xF803, 0xF804, 0xF805, 0x3002}), Registry().findController(6)->getSockets());
    EXPECT_EQ(2u, Registry().moduleCount());
    uint16_t host = 0;
    uint16_t slave = 0;
    EXPECT_FALSE(Registry().findHostRelation(6, host, slave));
    EXPECT_EQ(1u, RunningTimers().size());

    // Gone is gone: a node that left is unknown, also to a second removal.
    Network(NetworkSig::REMOVED_NODE, NetworkSig::MASTER, 6, 0x0002);
    Sync();
    EXPECT_TRUE(TakeStatus().empty());
}

TEST_F(CommandHandlerModulesTest, HostsAnnounceAndRemoveTheirSlaves)
{
    Join(6, "G1", "S6");
    Join(7, "G1", "S7");
    Announce(ControlCode::NEW_HOST, 6, 9, "G2", "S9");
    Sync();
    TakeStatus();
    const struct
    {
        const char* what;
        std::function<void(CommandHandlerBusFixture&)> act;
        std::vector<StatusLine> status;
        size_t modules;
    } cases[] = {
        {"the same host again", [](auto& t) { t.Announce(ControlCode::NEW_HOST, 6, 9, "G2", "S9"); }, {}, 4},
        {"another host", [](auto& t) { t.Announce(ControlCode::NEW_HOST, 7, 9, "G2", "S9"); },
         {{"COM4", "new host, slave already hosted"}}, 4},
        {"an announcement without serial number", [](auto& t) { t.Announce(ControlCode::NEW_HOST, 7, 10, "G2", ""); },
         {{"COM4", "new host, wrong format"}}, 4},
        {"a removal by another host", [](auto& t) { t.Announce(ControlCode::REMOVED_HOST, 7, 9, "G2", "S9"); },
         {{"COM4", "removed host, host is invalid"}}, 4},
        {"a removal without serial number", [](auto& t) { t.Announce(ControlCode::REMOVED_HOST, 6, 9, "G2", ""); },
         {{"COM4", "removed host, wrong format"}}, 4},
        {"a removal of an unknown slave", [](auto& t) { t.Announce(ControlCode::REMOVED_HOST, 6, 10, "G2", "S10"); },
         {}, 4},
        {"the removal by the host", [](auto& t) { t.Announce(ControlCode::REMOVED_HOST, 6, 9, "X", "Y"); },
         {{"COM1", "removed module G2:S9, node 9"}}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.act(*this);
        // Announcements are never answered.
        EXPECT_TRUE(Sync().empty());
        EXPECT_EQ(c.status, TakeStatus());
        EXPECT_EQ(c.modules, Registry().moduleCount());
    }
    uint16_t host = 0;
    uint16_t slave = 0;
    EXPECT_FALSE(Registry().findHostRelation(6, host, slave));
}

TEST_F(CommandHandlerModulesTest, OnlyModulesAnnounceHosts)
{
    for (uint8_t code : {ControlCode::NEW_HOST, ControlCode::REMOVED_HOST})
    {
        const Bytes request = Concat({{code, 9}, Text("G2"), Text("S9")});
        EXPECT_EQ(Concat({{ControlCode::ERROR, 0x00, ControlError::UNKNOWN_COMMAND}, request}), Request(request));
    }
    EXPECT_TRUE(TakeStatus().empty());
    EXPECT_EQ(1u, Registry().moduleCount());
}

TEST_F(CommandHandlerModulesTest, SlavesLeaveWithTheirNode)
{
    Join(6, "G1", "S6");
    Announce(ControlCode::NEW_HOST, 6, 9, "G2", "S9");
    Sync();
    TakeStatus();
    Network(NetworkSig::REMOVED_NODE, NetworkSig::SLAVE, 6, 0x0004);
    Network(NetworkSig::REMOVED_NODE, NetworkSig::SLAVE, 9, 0x0004);
    Network(NetworkSig::REMOVED_NODE, NetworkSig::SLAVE, 9, 0x0004);
    Sync();
    EXPECT_EQ((std::vector<StatusLine>{{"COM4", "removed module is no slave"}, {"COM1", "removed module G2:S9, node 9"}}),
              TakeStatus());
    EXPECT_EQ(2u, Registry().moduleCount());
    uint16_t host = 0;
    uint16_t slave = 0;
    EXPECT_FALSE(Registry().findHostRelation(6, host, slave));
}

TEST_F(CommandHandlerModulesTest, TheOwnNodeFollowsTheBus)
{
    Network(NetworkSig::NEW_LOCAL_NODE, NetworkSig::MASTER, 4, 0x0002);
    Network(NetworkSig::NEW_NODE, NetworkSig::MASTER, 4, 0x0002);
    Network(NetworkSig::REMOVED_NODE, NetworkSig::MASTER, 4, 0x0002);
    Network(NetworkSig::REMOVED_LOCAL_NODE, NetworkSig::MASTER, 4, 0x0002);
    Network(NetworkSig::REMOVED_LOCAL_NODE, NetworkSig::MASTER, 5, 0x0002);
    Network(NetworkSig::REMOVED_LOCAL_NODE, NetworkSig::CONTROLLER, 4, 0);
    Sync();
    EXPECT_EQ((std::vector<StatusLine>{{"COM4", "new master already exists"},
                                       {"COM4", "removed master is local"},
                                       {"COM4", "removed local node"},
                                       {"COM4", "removed local node"}}),
              TakeStatus());
    EXPECT_EQ(4, Registry().findModule(ownType, ownSerial)->getNode());
    EXPECT_TRUE(BusUnits().empty());
}

TEST_F(CommandHandlerModulesTest, ModuleIdentificationShowsTheOwnModuleAndIsSentOnForOthers)
{
    SignalCollector leds;
    ScopedProcess ledProcess(leds, "LEDHandler");
    Join(6, "G1", "S6");
    Announce(ControlCode::NEW_HOST, 6, 9, "G2", "S9");
    Sync();
    BusUnits();

    const Bytes own = Concat({{ControlCode::MOD_IDENTIFICATION}, Text(ownType), Text(ownSerial)});
    EXPECT_EQ(own, Request(own));
    EXPECT_TRUE(leds.TakeOne<BlinkSig>());

    const struct
    {
        std::string serial;
        uint8_t node;
    } others[] = {{"S6", 6}, {"S9", 6}};
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.serial);
        const Bytes request =
            Concat({{ControlCode::MOD_IDENTIFICATION}, Text(other.serial == "S9" ? "G2" : "G1"), Text(other.serial)});
        EXPECT_TRUE(Request(request).empty());
        std::vector<SignalHandle<TavokSig>> forwarded = BusUnits();
        ASSERT_EQ(1u, forwarded.size());
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, other.node, 0xFFFD), forwarded[0]->getSid());
        EXPECT_EQ(Concat({request, {0x00, 0x05}}), DataOf(*forwarded[0]));
    }

    const Bytes errors[][2] = {
        {Concat({{ControlCode::MOD_IDENTIFICATION}, Text("G1"), Text("S99")}), {0x00, ControlError::UNKNOWN_MODULE}},
        {Concat({{ControlCode::MOD_IDENTIFICATION}, Text("G1"), Text("")}), {0x00, ControlError::WRONG_FORMAT}},
        {Concat({{ControlCode::MOD_IDENTIFICATION}, Text("G1")}), {0x00, ControlError::WRONG_FORMAT}},
    };
    for (const auto& error : errors)
        EXPECT_EQ(Concat({{ControlCode::ERROR}, error[1], error[0]}), Request(error[0]));
    EXPECT_TRUE(BusUnits().empty());
}

// A request that another node sent on is answered here or refused, never sent on again.
TEST_F(CommandHandlerModulesTest, AForwardedModuleIdentificationIsNotSentOnAgain)
{
    Join(6, "G1", "S6");
    Sync();
    BusUnits();
    FromNode(7, TavokSig::SOCKET_CONTROL_FORWARD, Concat({{ControlCode::MOD_IDENTIFICATION}, Text("G1"), Text("S6")}));
    Sync();
    std::vector<SignalHandle<TavokSig>> sent = BusUnits();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, 7, 0xFFFE), sent[0]->getSid());
    EXPECT_EQ(Concat({{ControlCode::ERROR, 0x00, ControlError::UNKNOWN_MODULE, ControlCode::MOD_IDENTIFICATION},
                      Text("G1"), Text("S6"), {0xFF, 0xFF}}),
              DataOf(*sent[0]));
}
} // namespace
