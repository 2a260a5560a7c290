// The position-cluster server between the broker and its valve; the broker's side is a stand-in that
// notes what the server sends it.
#include "ControllerBlock.h"
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "GPInfoSignal.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "PositionClusterClientSignal.h"
#include "PositionClusterServer.h"
#include "PositionClusterServerSignal.h"
#include "RegServiceSig.h"
#include "RemoteValvePositionSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveTokens.h"
#include "ServiceAvailableSig.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* CLIENT = "A1234B:XY12345678";

std::string DescribeBroker(SigBase* signal)
{
    if (auto* service = signalCast<RegServiceSig>(signal); service != nullptr && service->serviceName.rfind("ValvePath", 0) == 0)
        return "service " + service->serviceName;
    if (auto* request = signalCast<RequestConnectSig>(signal))
        return "request " + std::to_string(request->rsid) + " refused " + std::to_string(request->refused);
    if (auto* event = signalCast<RemoteValvePositionSig>(signal))
        return "event " + std::to_string(event->rsid) + " " + std::to_string(event->getEvent()) + " " +
               std::to_string(event->getPosition());
    if (auto* disconnect = signalCast<DisconnectSig>(signal))
        return "disconnect " + std::to_string(disconnect->rsid);
    if (signalCast<ServiceAvailableSig>(signal) != nullptr)
        return "available";
    return {};
}

std::string DescribeValve(SigBase* signal)
{
    auto* valve = signalCast<PositionClusterServerSignal>(signal);
    if (valve == nullptr)
        return {};
    switch (valve->GetType())
    {
    case PositionClusterServerSignal::TYPE_LOCK:
        return "lock " + valve->getLockerText();
    case PositionClusterServerSignal::TYPE_UNLOCK:
        return "unlock";
    case PositionClusterServerSignal::TYPE_EVENT:
    {
        int32_t event = 0;
        uint8_t value = 0;
        valve->getEvent(event, value);
        return "event " + std::to_string(event) + " " + std::to_string(value);
    }
    default:
        return "type " + std::to_string(valve->GetType());
    }
}

// What a recorder noted since the last look.
class Notes
{
public:
    explicit Notes(InstructionRecorder& recorder) : recorder(recorder) {}
    bool Next(const Texts& expected)
    {
        const bool arrived = WaitUntil([&] { return recorder.Lines().size() >= taken + expected.size(); });
        const Texts lines = recorder.Lines();
        const Texts got(lines.begin() + static_cast<std::ptrdiff_t>(taken), lines.end());
        taken = lines.size();
        EXPECT_EQ(expected, got);
        return arrived && expected == got;
    }

private:
    InstructionRecorder& recorder;
    size_t taken = 0;
};

// The server of valve index 0 in a block of its own, with stand-ins for the broker and the valve.
class PositionClusterServerTest : public ::testing::Test
{
protected:
    PositionClusterServerTest()
    {
        broker.describe = &DescribeBroker;
        valve.describe = &DescribeValve;
        core.runPhases(6);
        Send(new GPInfoSignal(0, 0, ""), valve.Pid());
        EXPECT_TRUE(fromServer.Next({"service ValvePath"}));
    }
    ~PositionClusterServerTest() override
    {
        core.run([&] {
            EXPECT_TRUE(OSUtil::KillProcess(server->GetPid(), OSUtil::WAIT_INFINITE));
            delete server;
        });
    }

    void Send(SigBase* signal, int32_t as)
    {
        core.run([&] { OSUtil::SendAs(signal, server->GetPid(), as); });
    }
    void Connect(uint16_t rsid) { Send(new RequestConnectSig(rsid, CLIENT, "ValvePath"), broker.Pid()); }
    void ClientEvent(uint16_t rsid, int32_t event, uint8_t value)
    {
        auto* signal = new RemoteValvePositionSig;
        signal->rsid = rsid;
        signal->setEvent(event);
        signal->setPosition(value);
        Send(signal, broker.Pid());
    }
    void ValveAnswer(int32_t type, bool accepted)
    {
        auto* answer = type == PositionClusterServerSignal::TYPE_LOCK ? new PositionClusterServerSignal(type, CLIENT)
                                                                      : new PositionClusterServerSignal(type);
        answer->setAccepted(accepted);
        Send(answer, valve.Pid());
    }

    InstructionRecorder broker{"ServerTestBroker"};
    InstructionRecorder valve{"ServerTestValve"};
    Notes fromServer{broker};
    Notes toValve{valve};
    PositionClusterServer* server = nullptr;
    ControllerBlock core{"ServerTestCore", [&](InitSignal& init) {
                             init.setPid("Remote", broker.Pid());
                             init.setPid("RotaryValve", valve.Pid());
                             server = new PositionClusterServer(0);
                             server->Start();
                         }};
};

TEST_F(PositionClusterServerTest, OneClientLocksTheValveAndTheEventsTravelBothWays)
{
    Connect(5);
    EXPECT_TRUE(toValve.Next({"lock A1234B:XY12345678"}));
    // Answered only with the valve's answer; a further request meanwhile is refused.
    Connect(6);
    EXPECT_TRUE(fromServer.Next({"request 6 refused 1"}));
    ValveAnswer(PositionClusterServerSignal::TYPE_LOCK, true);
    EXPECT_TRUE(fromServer.Next({"request 5 refused 0"}));

    ClientEvent(9, 0, 3);
    ClientEvent(5, 0, 3);
    EXPECT_TRUE(toValve.Next({"event 0 3"}));
    Send(new PositionClusterServerSignal(1, uint8_t{3}), valve.Pid());
    EXPECT_TRUE(fromServer.Next({"event 5 1 3"}));

    // The client leaves: its events still reach the valve until the valve has answered the unlock.
    Send(new DisconnectSig(9), broker.Pid());
    Send(new DisconnectSig(5), broker.Pid());
    EXPECT_TRUE(toValve.Next({"unlock"}));
    ClientEvent(5, 8, 2);
    EXPECT_TRUE(toValve.Next({"event 8 2"}));
    ValveAnswer(PositionClusterServerSignal::TYPE_UNLOCK, true);
    Send(new PositionClusterServerSignal(3, uint8_t{3}), valve.Pid());
    ClientEvent(5, 2, 3);

    // Closed since the refusal until the valve is free again.
    Connect(7);
    EXPECT_TRUE(fromServer.Next({"request 7 refused 1"}));
    ValveAnswer(PositionClusterServerSignal::TYPE_AVAIL, false);
    EXPECT_TRUE(fromServer.Next({"available"}));
    ValveAnswer(PositionClusterServerSignal::TYPE_AVAIL, false);
    Connect(7);
    EXPECT_TRUE(toValve.Next({"lock A1234B:XY12345678"}));
}

TEST_F(PositionClusterServerTest, ARefusedLockAndAValveSideUnlockCloseTheService)
{
    struct Case
    {
        const char* what;
        bool lockGranted;
        Texts afterLock;
        Texts afterValveUnlock;
    };
    const Case cases[] = {
        {"refused lock", false, {"request 5 refused 1"}, {}},
        {"valve-side unlock", true, {"request 5 refused 0"}, {"disconnect 5"}},
    };
    for (const Case& c : cases)
    {
        Connect(5);
        EXPECT_TRUE(toValve.Next({"lock A1234B:XY12345678"})) << c.what;
        ValveAnswer(PositionClusterServerSignal::TYPE_LOCK, c.lockGranted);
        EXPECT_TRUE(fromServer.Next(c.afterLock)) << c.what;
        ValveAnswer(PositionClusterServerSignal::TYPE_UNLOCK, false);
        EXPECT_TRUE(fromServer.Next(c.afterValveUnlock)) << c.what;
        Connect(6);
        EXPECT_TRUE(fromServer.Next({"request 6 refused 1"})) << c.what;
        ValveAnswer(PositionClusterServerSignal::TYPE_AVAIL, false);
        EXPECT_TRUE(fromServer.Next({"available"})) << c.what;
    }
}

// The valve of a one-valve host and its server, with the broker's side played by the test: a cluster
// client on another module locks the valve as a member and switches it.
class ClusterMemberTest : public ::testing::Test
{
protected:
    ClusterMemberTest()
    {
        block.StartUp();
        EXPECT_TRUE(fromServer.Next({"service ValvePath"}));
        block.core.run([&] { EXPECT_TRUE(OSUtil::Hunt(PositionClusterServer::processName(0), 0, &server, nullptr)); });
    }
    void FromBroker(SigBase* signal)
    {
        block.core.run([&] { OSUtil::SendAs(signal, server, block.remote.Pid()); });
    }
    void Event(int32_t event, uint8_t value)
    {
        auto* signal = new RemoteValvePositionSig;
        signal->rsid = 5;
        signal->setEvent(event);
        signal->setPosition(value);
        FromBroker(signal);
    }
    bool Lock(int32_t mode)
    {
        FromBroker(new RequestConnectSig(5, CLIENT, "ValvePath"));
        return fromServer.Next({"request 5 refused 0"}) &&
               WaitUntil([&] { return block.valve->getMode() == mode; });
    }

    ValveBlock block{&DescribeBroker};
    Notes fromServer{block.remote};
    int32_t server = -1;
};

// Cluster positions are one less than the valve's own.
TEST_F(ClusterMemberTest, AMemberPreparesAndSwitchesWhenTheClusterSaysSo)
{
    ASSERT_TRUE(Lock(RotaryValve::MODE_POSITION_SLAVE));
    const size_t before = block.drive.Requests().size();
    Event(0, 2);
    EXPECT_TRUE(fromServer.Next({"event 5 1 2"}));
    // Prepared, not moved: the drive moves with the request.
    EXPECT_EQ(before, block.drive.Requests().size());
    Event(2, 2);
    EXPECT_TRUE(fromServer.Next({"event 5 3 2"}));
    ASSERT_EQ(before + 1, block.drive.Requests().size());
    EXPECT_EQ('1', block.drive.Requests().back()[0]);

    // At the target already: ready and done at once; a position the valve has not: error.
    struct Case
    {
        int32_t event;
        uint8_t value;
        Texts replies;
    };
    const Case cases[] = {
        {0, 2, {"event 5 1 2"}}, {2, 2, {"event 5 3 2"}}, {0, 9, {"event 5 5 9"}},
        // Out of turn, or never sent to a member: nothing.
        {2, 2, {}}, {4, 2, {}}, {11, 1, {}},
        // Aborted after ready: nothing moves.
        {0, 4, {"event 5 1 4"}}, {4, 4, {}}, {2, 4, {}},
    };
    for (const Case& c : cases)
    {
        Event(c.event, c.value);
        EXPECT_TRUE(fromServer.Next(c.replies)) << c.event << " " << int{c.value};
    }
    // The host's own command is kept, not carried out.
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).posSet, {5}));
    Event(0, 1);
    EXPECT_TRUE(fromServer.Next({"event 5 1 1"}));
    EXPECT_EQ(before + 1, block.drive.Requests().size());
    EXPECT_EQ("12345/0", block.Command(RotaryValveTokens::forIndex(0).tildePos, {100}));

    // The client leaves; the valve is the host's again.
    FromBroker(new DisconnectSig(5));
    EXPECT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
    EXPECT_TRUE(fromServer.Next({}));
}

TEST_F(ClusterMemberTest, TheLocalLockTakesTheValveOutOfTheCluster)
{
    ASSERT_TRUE(Lock(RotaryValve::MODE_POSITION_SLAVE));
    block.Send(new EventSignal('x', 81, 0, -1, false));
    EXPECT_TRUE(fromServer.Next({"disconnect 5"}));
    // The switch tells the server before it ends and takes the new mode.
    EXPECT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL_LOCKED; }));
    FromBroker(new RequestConnectSig(6, CLIENT, "ValvePath"));
    EXPECT_TRUE(fromServer.Next({"request 6 refused 1"}));
    block.Send(new EventSignal('x', 80, 0, -1, false));
    EXPECT_TRUE(fromServer.Next({"available"}));
}

TEST_F(ClusterMemberTest, TheMastersTargetWithoutPartnersCompletesAtOnceAndMovesNothing)
{
    block.Send(new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_ON));
    ASSERT_TRUE(Lock(RotaryValve::MODE_POSITION_MASTER));
    const size_t before = block.drive.Requests().size();
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).posSet, {4}));
    EXPECT_EQ(before, block.drive.Requests().size());
    // The master's own valve is a member of its cluster like any other.
    Event(0, 3);
    EXPECT_TRUE(fromServer.Next({"event 5 1 3"}));
    Event(2, 3);
    EXPECT_TRUE(fromServer.Next({"event 5 3 3"}));
    EXPECT_EQ(before + 1, block.drive.Requests().size());
}
}  // namespace
