// A valve on one module is the master of a position cluster with a member valve on another module: the
// master's client connects to the member and to its own valve over the two brokers and their bus and
// switches them together.
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "PositionClusterClient.h"
#include "RegServiceSig.h"
#include "RemoteValvePositionSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveMode.h"
#include "RotaryValveTokens.h"
#include "TwoBrokerNodes.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// The valve of the other module, as the cluster sees it: it takes the connection and answers every
// prepare with ready (or with an error when told) and every request with done.
class ScriptedMember
{
public:
    explicit ScriptedMember(int32_t broker) : broker(broker)
    {
        process.onSignal = [this](SigBase* signal) { onSignal(signal); };
        scoped = std::make_unique<ScopedProcess>(process, "ScriptedMember");
        OSUtil::Send(new RegServiceSig("ValvePath", scoped->pid), broker);
    }
    ~ScriptedMember() { scoped.reset(); }

    Texts Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    uint16_t Rsid() const { return rsid.load(); }
    int32_t Pid() const { return scoped->pid; }

    std::atomic<bool> failPrepare{false};

private:
    void onSignal(SigBase* signal)
    {
        if (auto* request = signalCast<RequestConnectSig>(signal))
        {
            rsid = request->rsid;
            request->ReturnToSender();
            return;
        }
        SignalHandle<> owned(signal);
        auto* event = signalCast<RemoteValvePositionSig>(signal);
        if (event == nullptr)
            return;
        {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(std::to_string(event->getEvent()) + " " + std::to_string(event->getPosition()));
        }
        int32_t answer = -1;
        if (event->getEvent() == 0)
            answer = failPrepare ? 5 : 1;
        else if (event->getEvent() == 2)
            answer = 3;
        if (answer == -1)
            return;
        auto* reply = new RemoteValvePositionSig;
        reply->rsid = event->rsid;
        reply->setEvent(answer);
        reply->setPosition(event->getPosition());
        OSUtil::Send(reply, broker);
    }

    int32_t broker;
    std::atomic<uint16_t> rsid{0};
    RecordingProcess process;
    std::mutex lock;
    Texts events;
    std::unique_ptr<ScopedProcess> scoped;
};

class PositionClusterOverTheBusTest : public ::testing::Test
{
protected:
    PositionClusterOverTheBusTest()
    {
        master.StartUp();
        block.core.run([&] { EXPECT_TRUE(OSUtil::Hunt(PositionClusterClient::processName(0), 0, &client, nullptr)); });
    }
    std::string Query(int32_t token)
    {
        std::string text;
        EXPECT_EQ("0/1", master.CommandTo(client, token, {}, 1, nullptr, nullptr, &text));
        return text;
    }
    std::string SetPartners(const char* text)
    {
        return master.CommandTo(client, RotaryValveTokens::forIndex(0).dvpmSet, {}, 0, nullptr, text);
    }
    // Waits until the member has seen these events since the last look.
    bool MemberSaw(const Texts& expected)
    {
        const bool arrived = WaitUntil([&] { return member.Events().size() >= seen + expected.size(); });
        const Texts all = member.Events();
        const Texts got(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        EXPECT_EQ(expected, got);
        return arrived && expected == got;
    }
    // The cluster connected: the master's valve locked by its own client, the member connected.
    void FormTheCluster()
    {
        ASSERT_TRUE(WaitUntil([&] { return Query(RotaryValveTokens::forIndex(0).pvpm) == TwoBrokerNodes::ID_B; }));
        ASSERT_EQ("0/1", SetPartners(TwoBrokerNodes::ID_B.c_str()));
        ASSERT_TRUE(WaitUntil([&] { return master.valve->getMode() == RotaryValve::MODE_POSITION_MASTER; }));
        ASSERT_TRUE(WaitUntil([&] { return member.Rsid() != 0; }));
        // The complete cluster takes up the master's target: position 1, cluster position 0.
        ASSERT_TRUE(MemberSaw({"0 0", "2 0"}));
    }

    TwoBrokerNodes nodes;
    ValveBlock master{{}, nodes.a.pid(), TwoBrokerNodes::ID_A};
    ValveBlock& block = master;
    ScriptedMember member{nodes.b.pid()};
    int32_t client = -1;
    size_t seen = 0;
};

TEST_F(PositionClusterOverTheBusTest, ThePartnerListIsCheckedBeforeItIsTaken)
{
    struct Case
    {
        std::string text;
        std::string answer;
    };
    const Case cases[] = {
        {TwoBrokerNodes::ID_A, "502/0"},
        {TwoBrokerNodes::ID_B + ";" + TwoBrokerNodes::ID_A, "502/0"},
        {"AUTO", "502/0"},
        {"P5160K:DEAAB0000", "502/0"},
        {"P5160K:DEAAB00011;P5160K:DEAAB00012;P5160K:DEAAB00013;P5160K:DEAAB00014;P5160K:DEAAB00015;"
         "P5160K:DEAAB00016",
         "502/0"},
        // An empty list while the list is empty: nothing to do.
        {"", "0/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, SetPartners(c.text.c_str())) << c.text;
    EXPECT_EQ(RotaryValve::MODE_NORMAL, master.valve->getMode());
    // A valve locked for local use cannot become master; the list stays empty.
    master.Send(new EventSignal('x', 81, 0, -1, false));
    EXPECT_EQ("850/0", SetPartners(TwoBrokerNodes::ID_B.c_str()));
    EXPECT_EQ("", Query(RotaryValveTokens::forIndex(0).lvpm));
    master.Send(new EventSignal('x', 80, 0, -1, false));
    EXPECT_TRUE(WaitUntil([&] { return master.valve->getMode() == RotaryValve::MODE_NORMAL; }));
    EXPECT_EQ("0/1", SetPartners(""));
    // Another module's valve 1 on this module's list of index 0 is a partner of its own.
    EXPECT_EQ("0/1", SetPartners((TwoBrokerNodes::ID_B + "-1").c_str()));
    EXPECT_EQ("", Query(RotaryValveTokens::forIndex(0).lvpm));
    EXPECT_EQ("0/1", SetPartners(""));
}

TEST_F(PositionClusterOverTheBusTest, TheMasterSwitchesItsValveAndTheMemberTogether)
{
    FormTheCluster();
    EXPECT_EQ(TwoBrokerNodes::ID_B, Query(RotaryValveTokens::forIndex(0).lvpm));
    const size_t before = master.drive.Requests().size();
    EXPECT_EQ("0/1", master.Command(RotaryValveTokens::forIndex(0).posSet, {4}));
    // Prepare and request of cluster position 3; the master's drive moves with the request.
    EXPECT_TRUE(MemberSaw({"0 3", "2 3"}));
    ASSERT_TRUE(master.drive.WaitForCount(before + 1));
    EXPECT_EQ("1: 03 C0 00 00 00 00 01 00", master.drive.Requests().back());

    // A member in error: everyone is aborted and nothing moves.
    member.failPrepare = true;
    EXPECT_EQ("0/1", master.Command(RotaryValveTokens::forIndex(0).posSet, {5}));
    EXPECT_TRUE(MemberSaw({"0 4", "4 4"}));
    EXPECT_EQ(before + 1, master.drive.Requests().size());
}

TEST_F(PositionClusterOverTheBusTest, AFailedInitLeavesTheValveInErrorUntilTheErrorIsCleared)
{
    FormTheCluster();
    const size_t before = master.drive.Requests().size();
    // A reset whose init the drive answers with an error.
    master.drive.SetError(3);
    master.Send(new EventSignal('x', RotaryValveMode::IEV_RESET, 0, -1, false));
    ASSERT_TRUE(master.drive.WaitForCount(before + 1));
    EXPECT_EQ("0: 00 00 00 00 00 00 01 00", master.drive.Requests().back());
    master.drive.SetError(0);
    // The valve in error answers its own prepare with an error: everyone is aborted and nothing moves.
    EXPECT_EQ("0/1", master.Command(RotaryValveTokens::forIndex(0).posSet, {4}));
    EXPECT_TRUE(MemberSaw({"0 3", "4 3"}));
    EXPECT_EQ(before + 1, master.drive.Requests().size());
    // The cleared error takes the valve to its set position, and the cluster switches again.
    master.Send(new EventSignal('x', RotaryValveMode::IEV_ERROR, 0, -1, false));
    ASSERT_TRUE(master.drive.WaitForCount(before + 2));
    EXPECT_EQ("1: 03 C0 00 00 00 00 01 00", master.drive.Requests().back());
    EXPECT_EQ("0/1", master.Command(RotaryValveTokens::forIndex(0).posSet, {5}));
    EXPECT_TRUE(MemberSaw({"0 4", "2 4"}));
    ASSERT_TRUE(master.drive.WaitForCount(before + 3));
}

TEST_F(PositionClusterOverTheBusTest, AMemberThatLeavesKeepsTheClusterIncompleteUntilItIsBack)
{
    FormTheCluster();
    master.core.run([&] { OSUtil::SendAs(new DisconnectSig(member.Rsid()), nodes.b.pid(), member.Pid()); });
    ASSERT_TRUE(WaitUntil([&] { return Query(RotaryValveTokens::forIndex(0).lvpm).empty(); }));
    const size_t before = master.drive.Requests().size();
    // " remote partner not ready": the command completes and nothing moves.
    EXPECT_EQ("0/1", master.Command(RotaryValveTokens::forIndex(0).posSet, {4}));
    EXPECT_TRUE(MemberSaw({}));
    EXPECT_EQ(before, master.drive.Requests().size());
    // The list emptied: the master's valve leaves the cluster.
    EXPECT_EQ("0/1", SetPartners(""));
    EXPECT_TRUE(WaitUntil([&] { return master.valve->getMode() == RotaryValve::MODE_NORMAL; }));
}
TEST_F(PositionClusterOverTheBusTest, TheMastersValveLockedLocallyLeavesTheClusterUntilItIsFreeAgain)
{
    FormTheCluster();
    // The local lock takes the valve: its server ends the client's connection to it.
    master.Send(new EventSignal('x', 81, 0, -1, false));
    ASSERT_TRUE(WaitUntil([&] { return master.valve->getMode() == RotaryValve::MODE_NORMAL_LOCKED; }));
    ASSERT_TRUE(WaitUntil([&] {
        std::string text;
        (void)master.CommandTo(client, RotaryValveTokens::forIndex(0).lvpm, {}, 1, nullptr, nullptr, &text);
        return text == TwoBrokerNodes::ID_B;
    }));
    // Free again, the valve is offered again and its client takes it back into the cluster.
    master.Send(new EventSignal('x', 80, 0, -1, false));
    EXPECT_TRUE(WaitUntil([&] { return master.valve->getMode() == RotaryValve::MODE_POSITION_MASTER; }));
}
}  // namespace
