#include "CanSlaveAppSig.h"
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "OSUtilHunt.h"
#include "PressureLimitSignal.h"
#include "RegUserSig.h"
#include "RemotePressLimitEventSig.h"
#include "RotaryValveTokens.h"
#include "ServiceInfoSig.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* MODULE_A = "A1234B:XY12345671";
constexpr const char* MODULE_B = "A1234B:XY12345672";
constexpr uint32_t FLOW_DONE = 3;

// What the cluster sends the broker.
std::string DescribeForBroker(SigBase* signal)
{
    if (auto* connect = signalCast<ConnectSig>(signal))
        return "connect " + connect->moduleId;
    if (auto* disconnect = signalCast<DisconnectSig>(signal))
        return "disconnect " + std::to_string(disconnect->rsid);
    if (auto* event = signalCast<RemotePressLimitEventWrapperSig>(signal))
        return "event " + std::to_string(event->rsid) + " " + std::to_string(event->event) + " " +
               std::to_string(event->pressure);
    // The cluster's registration; the CAN-slave debug client of the block registers for its own service.
    if (auto* user = signalCast<RegUserSig>(signal); user != nullptr && !user->services.empty() &&
                                                     user->services[0].serviceName == "HighPressLimit")
        return "user";
    return {};
}

// The valve's cluster in its block, with the broker's notes from the cluster's registration on.
class ClusterTest : public ::testing::Test
{
protected:
    ClusterTest()
    {
        core.run([&] { EXPECT_TRUE(OSUtil::Hunt("PressureLimitCluster", 0, &cluster, nullptr)); });
        EXPECT_TRUE(Next({"user"}));
        // The parameter's default, as the parameter handler distributes it.
        EXPECT_EQ("0/1", block.CommandTo(cluster, RotaryValveTokens::forIndex(0).dplpSet, {}, 0, nullptr, "AUTO"));
    }

    // Waits until the broker's notes since the last call are these.
    bool Next(const Texts& expected)
    {
        const bool arrived = WaitUntil([&] { return block.remote.Lines().size() >= taken + expected.size(); });
        const Texts lines = block.remote.Lines();
        const Texts got(lines.begin() + static_cast<std::ptrdiff_t>(taken), lines.end());
        taken = lines.size();
        EXPECT_EQ(expected, got);
        return arrived && expected == got;
    }

    void Offer(const std::string& modules)
    {
        auto* info = new ServiceInfoSig;
        info->services.push_back({"HighPressLimit", modules, -1, 0});
        Send(info);
    }
    void Accept(const std::string& module, uint16_t rsid)
    {
        auto* reply = new ConnectSig("HighPressLimit", module);
        reply->rsid = rsid;
        Send(reply);
    }
    void Send(SigBase* signal) { core.run([&] { OSUtil::Send(signal, cluster); }); }
    // The broker offers the service of the modules, and the cluster's connection to each is accepted,
    // the first module's under socket id 11, the next one's under 12 and so on.
    bool ConnectPartners(const std::vector<std::string>& modules)
    {
        std::string offered;
        Texts connects;
        for (const std::string& module : modules)
        {
            offered += (offered.empty() ? "" : ";") + module;
            connects.push_back("connect " + module);
        }
        Offer(offered);
        if (!Next(connects))
            return false;
        uint16_t rsid = 11;
        for (const std::string& module : modules)
            Accept(module, rsid++);
        return true;
    }

    // Inside a run: the switch signal the cluster has returned to the caller by the time it has handled
    // everything the caller sent before (a query's round trip marks that point); null when none.
    SignalHandle<PressureLimitSignal> ReturnedSoFar()
    {
        OSUtil::Send(new TotabSignal(RotaryValveTokens::forIndex(0).lplp), cluster);
        EXPECT_NE(nullptr, ReceiveSignal<TotabSignal>(5000));
        return ReceiveSignal<PressureLimitSignal>(OSUtil::RECEIVE_NO_WAIT);
    }

    // Sends the job as the valve does and answers whether the cluster returned it within the wait.
    bool Job(int32_t job, int32_t pressure, bool expectReturn)
    {
        bool returned = false;
        core.run([&] {
            OSUtil::Send(new PressureLimitSignal(job, pressure), cluster);
            if (expectReturn)
                returned = ReceiveSignal<PressureLimitSignal>(5000) != nullptr;
        });
        return returned;
    }

    ValveBlock block{&DescribeForBroker};
    ControllerBlock& core = block.core;
    int32_t cluster = -1;
    size_t taken = 0;
};

TEST_F(ClusterTest, WithoutPartnersASwitchIsReleasedAtOnce)
{
    Job(PressureLimitSignal::INIT, 300, false);
    EXPECT_TRUE(Job(PressureLimitSignal::SWITCH, 400, true));
    Job(PressureLimitSignal::DONE, 0, false);
    EXPECT_EQ(Texts{}, [&] {
        const Texts lines = block.remote.Lines();
        return Texts(lines.begin() + static_cast<std::ptrdiff_t>(taken), lines.end());
    }());
}

TEST_F(ClusterTest, ASwitchWaitsForEveryAskedPartnerThenRestoresTheirFlow)
{
    ASSERT_TRUE(ConnectPartners({MODULE_A, MODULE_B}));
    Job(PressureLimitSignal::INIT, 300, false);
    ASSERT_TRUE(Next({"event 11 0 300", "event 12 0 300"}));
    bool returned = false;
    core.run([&] {
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::SWITCH, 250), cluster);
        EXPECT_TRUE(WaitUntil([&] { return block.remote.Lines().size() >= taken + 2; }));
        // A partner that was not asked changes nothing; the first confirmation is not enough.
        OSUtil::Send(new RemotePressLimitEventWrapperSig(13, FLOW_DONE, 0), cluster);
        OSUtil::Send(new RemotePressLimitEventWrapperSig(11, FLOW_DONE, 0), cluster);
        EXPECT_EQ(nullptr, ReceiveSignal<PressureLimitSignal>(200));
        OSUtil::Send(new RemotePressLimitEventWrapperSig(12, FLOW_DONE, 0), cluster);
        returned = ReceiveSignal<PressureLimitSignal>(5000) != nullptr;
    });
    EXPECT_TRUE(returned);
    ASSERT_TRUE(Next({"event 11 2 250", "event 12 2 250"}));
    Job(PressureLimitSignal::DONE, 0, false);
    EXPECT_TRUE(Next({"event 11 1 0", "event 12 1 0", "event 11 4 250", "event 12 4 250"}));
}

TEST_F(ClusterTest, APartnerThatDisconnectsNoLongerHoldsTheSwitch)
{
    ASSERT_TRUE(ConnectPartners({MODULE_A}));
    Job(PressureLimitSignal::INIT, 0, false);
    ASSERT_TRUE(Next({"event 11 1 0"}));
    bool returned = false;
    core.run([&] {
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::SWITCH, 250), cluster);
        OSUtil::Send(new DisconnectSig(11), cluster);
        returned = ReceiveSignal<PressureLimitSignal>(5000) != nullptr;
    });
    EXPECT_TRUE(returned);
}

// A switch that ends while a partner has not confirmed (the valve's switch aborted) gives its signal back
// to nobody, also when that partner leaves afterwards: the valve's next switch gets the first reply.
TEST_F(ClusterTest, AnEndedSwitchIsNotReleasedWhenItsPartnerLeaves)
{
    ASSERT_TRUE(ConnectPartners({MODULE_A}));
    Job(PressureLimitSignal::INIT, 0, false);
    ASSERT_TRUE(Next({"event 11 1 0"}));
    core.run([&] {
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::SWITCH, 250), cluster);
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::DONE, 0), cluster);
        OSUtil::Send(new DisconnectSig(11), cluster);
        EXPECT_EQ(nullptr, ReturnedSoFar());
        auto* next = new PressureLimitSignal(PressureLimitSignal::SWITCH, 300);
        OSUtil::Send(next, cluster);
        SignalHandle<PressureLimitSignal> returned = ReturnedSoFar();
        EXPECT_EQ(next, returned.get());
    });
    EXPECT_TRUE(Next({"event 11 2 250", "event 11 1 0", "event 11 4 250"}));
}

// The partner answers every reduce-flow request, also one whose switch has ended: that late answer does
// not confirm the next switch, whose own answer does.
TEST_F(ClusterTest, AFlowDoneOfAnEndedSwitchDoesNotReleaseTheNext)
{
    ASSERT_TRUE(ConnectPartners({MODULE_A, MODULE_B}));
    Job(PressureLimitSignal::INIT, 0, false);
    ASSERT_TRUE(Next({"event 11 1 0", "event 12 1 0"}));
    core.run([&] {
        // The first switch ends with partner 11 confirmed and partner 12 not.
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::SWITCH, 250), cluster);
        OSUtil::Send(new RemotePressLimitEventWrapperSig(11, FLOW_DONE, 0), cluster);
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::DONE, 0), cluster);
        auto* next = new PressureLimitSignal(PressureLimitSignal::SWITCH, 300);
        OSUtil::Send(next, cluster);
        OSUtil::Send(new RemotePressLimitEventWrapperSig(11, FLOW_DONE, 0), cluster);
        // Partner 12's answer to the first switch.
        OSUtil::Send(new RemotePressLimitEventWrapperSig(12, FLOW_DONE, 0), cluster);
        EXPECT_EQ(nullptr, ReturnedSoFar());
        OSUtil::Send(new RemotePressLimitEventWrapperSig(12, FLOW_DONE, 0), cluster);
        SignalHandle<PressureLimitSignal> returned = ReturnedSoFar();
        EXPECT_EQ(next, returned.get());
    });
    EXPECT_TRUE(Next({"event 11 2 250", "event 12 2 250", "event 11 1 0", "event 12 1 0", "event 11 4 250",
                      "event 12 4 250", "event 11 2 300", "event 12 2 300"}));
}

// An answer still owed for an ended switch is forgotten with the connection that owed it: the partner
// that connects next under the same number confirms the switch with its first answer.
TEST_F(ClusterTest, AnOwedFlowDoneGoesWithItsConnection)
{
    ASSERT_TRUE(ConnectPartners({MODULE_A}));
    Job(PressureLimitSignal::INIT, 0, false);
    ASSERT_TRUE(Next({"event 11 1 0"}));
    core.run([&] {
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::SWITCH, 250), cluster);
        OSUtil::Send(new PressureLimitSignal(PressureLimitSignal::DONE, 0), cluster);
        OSUtil::Send(new DisconnectSig(11), cluster);
    });
    ASSERT_TRUE(Next({"event 11 2 250", "event 11 1 0", "event 11 4 250"}));
    ASSERT_TRUE(ConnectPartners({MODULE_A}));
    ASSERT_TRUE(Next({"event 11 1 0"}));
    core.run([&] {
        auto* next = new PressureLimitSignal(PressureLimitSignal::SWITCH, 300);
        OSUtil::Send(next, cluster);
        OSUtil::Send(new RemotePressLimitEventWrapperSig(11, FLOW_DONE, 0), cluster);
        SignalHandle<PressureLimitSignal> returned = ReturnedSoFar();
        EXPECT_EQ(next, returned.get());
    });
}

// The valve's switch that ends an open debug switch is not started by the partner's late answer to the
// debug request: the drive gets the switch only after the partner has answered the valve's own request.
TEST_F(ClusterTest, TheValveSwitchesOnlyAfterThePartnerAnsweredItsOwnRequest)
{
    block.StartUp();
    ASSERT_TRUE(ConnectPartners({MODULE_A}));
    ASSERT_TRUE(Next({"event 11 0 400"}));
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    EXPECT_EQ("0/1", block.CommandTo(cluster, t.plmt, {1, 300}));
    EXPECT_EQ("0/1", block.Command(t.posSet, {2}));
    ASSERT_TRUE(Next({"event 11 2 300", "event 11 1 0", "event 11 4 300", "event 11 2 400"}));
    const auto switches = [&] {
        size_t n = 0;
        for (const std::string& request : block.drive.Requests())
            n += request.rfind("1:", 0) == 0 ? 1 : 0;
        return n;
    };
    const size_t before = switches();
    core.run([&] {
        // The partner's answer to the debug request; then the cluster, the valve and the drive have
        // handled everything up to here once each answers a round trip.
        OSUtil::Send(new RemotePressLimitEventWrapperSig(11, FLOW_DONE, 0), cluster);
        EXPECT_EQ(nullptr, ReturnedSoFar());
        OSUtil::Send(new TotabSignal(t.posQuery), block.valve->GetPid());
        EXPECT_NE(nullptr, ReceiveSignal<TotabSignal>(5000));
        OSUtil::Send(new CanSlaveAppDataSig(0x82, 4, new uint8_t[1]{0}, 1), block.drive.Pid());
        EXPECT_NE(nullptr, ReceiveSignal<CanSlaveAppDataSig>(5000));
    });
    EXPECT_EQ(before, switches());
    Send(new RemotePressLimitEventWrapperSig(11, FLOW_DONE, 0));
    EXPECT_TRUE(WaitUntil([&] { return switches() == before + 1; }));
}

TEST_F(ClusterTest, AConnectionToAModuleNoLongerWantedEndsAtOnce)
{
    Offer(MODULE_A);
    ASSERT_TRUE(Next({std::string("connect ") + MODULE_A}));
    // The module withdraws its service before the broker's answer comes.
    Offer("");
    Accept(MODULE_A, 11);
    EXPECT_TRUE(Next({"disconnect 0", "disconnect 11"}));
}

TEST_F(ClusterTest, TheDebugJobsAreRefusedOutOfOrder)
{
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    // Before the first limit a switch does not fit; nor does an end without a switch.
    EXPECT_EQ("0/0", block.CommandTo(cluster, t.plmt, {1, 300}));
    EXPECT_EQ("0/0", block.CommandTo(cluster, t.plmt, {2, 0}));
    EXPECT_EQ("0/1", block.CommandTo(cluster, t.plmt, {0, 300}));
    EXPECT_EQ("0/1", block.CommandTo(cluster, t.plmt, {1, 300}));
    EXPECT_EQ("0/0", block.CommandTo(cluster, t.plmt, {1, 300}));
    // The valve's switch ends the open debug switch and is itself released.
    EXPECT_TRUE(Job(PressureLimitSignal::SWITCH, 250, true));
    // While the valve's switch runs, the debug command does not end it.
    EXPECT_EQ("0/0", block.CommandTo(cluster, t.plmt, {2, 0}));
    Job(PressureLimitSignal::DONE, 0, false);
    EXPECT_EQ("0/1", block.CommandTo(cluster, t.plmt, {1, 300}));
    EXPECT_EQ("0/1", block.CommandTo(cluster, t.plmt, {2, 0}));
}
}  // namespace
