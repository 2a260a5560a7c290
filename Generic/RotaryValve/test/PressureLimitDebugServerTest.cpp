// The stand-in partner of pressure-limit clusters that "~PLDS 1" starts with the next start.
#include "AsyncTraceLines.h"
#include "DisconnectSig.h"
#include "ManualTimers.h"
#include "OSUtilHunt.h"
#include "PressureLimitCluster.h"
#include "RegServiceSig.h"
#include "RemotePressLimitEventSig.h"
#include "RequestConnectSig.h"
#include "RotaryValveTokens.h"
#include "TimeOverSignal.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

namespace
{
std::string DescribeBroker(SigBase* signal)
{
    if (auto* service = signalCast<RegServiceSig>(signal))
        return "service " + service->serviceName;
    if (auto* request = signalCast<RequestConnectSig>(signal))
        return "request " + std::to_string(request->rsid) + " refused " + std::to_string(request->refused);
    if (auto* event = signalCast<RemotePressLimitEventWrapperSig>(signal))
        return "event " + std::to_string(event->rsid) + " " + std::to_string(event->event);
    return {};
}

class PressureLimitDebugServerTest : public ::testing::Test
{
protected:
    PressureLimitDebugServerTest()
    {
        block.core.run([&] { EXPECT_TRUE(OSUtil::Hunt("PressureLimitCluster", 0, &cluster, nullptr)); });
    }

    int32_t Server()
    {
        int32_t pid = -1;
        block.core.run([&] { (void)OSUtil::Hunt("PressureLimitDebugServer", 0, &pid, nullptr); });
        return pid;
    }
    // The flag set, and the phase of the next start that reads it.
    void StartWithTheFlag()
    {
        ASSERT_EQ("0/1", block.CommandTo(cluster, RotaryValveTokens::forIndex(0).plds, {1}));
        EXPECT_EQ(-1, Server());
        block.core.runPhase(6);
        ASSERT_NE(-1, Server());
    }
    bool Noted(const std::string& line)
    {
        return WaitUntil([&] {
            const Texts lines = block.remote.Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    void FromBroker(SigBase* signal)
    {
        block.core.run([&] { OSUtil::SendAs(signal, Server(), block.remote.Pid()); });
    }
    void Event(uint16_t rsid, uint32_t event) { FromBroker(new RemotePressLimitEventWrapperSig(rsid, event, 300)); }

    ValveBlock block{&DescribeBroker};
    int32_t cluster = -1;
};

TEST_F(PressureLimitDebugServerTest, AnswersEachReduceFlowAfterItsDelayWhileTheClusterIsConnected)
{
    ManualTimers timers;
    StartWithTheFlag();
    ASSERT_TRUE(Noted("service HighPressLimit"));
    FromBroker(new RequestConnectSig(3, "A1234B:XY12345678", "HighPressLimit"));
    ASSERT_TRUE(Noted("request 3 refused 0"));
    for (int i = 0; i < 2; ++i)
        Event(3, PressureLimitCluster::RS_EV_REDUCE_FLOW);
    // The server's timers name their client; the block's other processes set timers of their own.
    auto reductions = [&] {
        std::vector<ManualTimers::Timer> found;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.cookie == 3)
                found.push_back(timer);
        return found;
    };
    ASSERT_TRUE(WaitUntil([&] { return reductions().size() == 2; }));
    const std::vector<ManualTimers::Timer> set = reductions();
    for (const ManualTimers::Timer& timer : set)
    {
        EXPECT_EQ(1, timer.repetition);
        EXPECT_EQ(0u, timer.timeMs % 1000) << timer.timeMs;
        EXPECT_GE(timer.timeMs, 10000u);
        EXPECT_LE(timer.timeMs, 25000u);
    }
    FromBroker(new TimeOverSignal(3, set[0].handle, set[0].timeMs, 1));
    EXPECT_TRUE(Noted("event 3 3"));
    // Disconnected before the second delay ends: no answer.
    FromBroker(new DisconnectSig(3));
    FromBroker(new TimeOverSignal(3, set[1].handle, set[1].timeMs, 1));
    FromBroker(new RequestConnectSig(4, "A1234B:XY12345678", "HighPressLimit"));
    ASSERT_TRUE(Noted("request 4 refused 0"));
    const Texts lines = block.remote.Lines();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "event 3 3"));
}

TEST_F(PressureLimitDebugServerTest, TheOtherEventsAreOnlyTraced)
{
    StartWithTheFlag();
    std::unique_ptr<AsyncTraceLines> trace;
    block.core.run([&] {
        trace = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"PressureLimitDebugServer"},
                                                  TraceScope::ASYNC | TraceScope::LEVEL1);
    });
    for (const uint32_t event : {0u, 1u, 3u, 4u, 5u, 9u})
        Event(3, event);
    FromBroker(new RequestConnectSig(4, "A1234B:XY12345678", "HighPressLimit"));
    ASSERT_TRUE(Noted("request 4 refused 0"));
    const Texts expected = {
        "PressureLimitDebugServer received RS_EV_SET_LIMIT with pressure 300 from 3",
        "PressureLimitDebugServer received RS_EV_CLEAR_LIMIT with pressure 300 from 3",
        "PressureLimitDebugServer received RS_EV_FLOW_DONE with pressure 300 from 3",
        "PressureLimitDebugServer received RS_EV_RESTORE_FLOW with pressure 300 from 3",
        "PressureLimitDebugServer received RS_EV_CLEAR_LIMIT_PRESSURE with pressure 300 from 3",
        "PressureLimitDebugServer received unknown event 9 with pressure 300 from 3",
        "PressureLimitDebugServer received connect from 4",
    };
    EXPECT_TRUE(WaitUntil([&] { return trace->Lines().size() >= expected.size(); }));
    EXPECT_EQ(expected, trace->Lines());
    block.core.run([&] { trace.reset(); });
    const Texts lines = block.remote.Lines();
    EXPECT_EQ(0, std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("event", 0) == 0; }));
}
}  // namespace
