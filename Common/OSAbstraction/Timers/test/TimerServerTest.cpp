#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "SigConsumer.h"
#include "TickSignal.h"
#include "TimerServer.h"
#include "TimerService.h"
#include "TraceOS.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
// A consumer of ticks inside a test process: counts them.
class TickCounter : public SigConsumer
{
public:
    bool consume(SigBase* signal) override
    {
        if (signalCast<TickSignal>(signal) == nullptr)
            return false;
        ++ticks;
        sender = signal->getSender();
        signal->free();
        return true;
    }
    std::atomic<int> ticks{0};
    std::atomic<int32_t> sender{-1};
};

std::string Hex(const void* pointer)
{
    std::ostringstream text;
    text << std::hex << reinterpret_cast<uintptr_t>(pointer);
    return text.str();
}

// Hands the server n beats, as the time-base interrupt does, and waits until it has taken them.
void Beat(TimerServer& server, uint32_t n)
{
    const uint32_t target = server.getTickCounter() + n;
    for (uint32_t i = 0; i < n; ++i)
        OSUtil::SignalFastSem(server.getPid());
    ASSERT_TRUE(WaitUntil([&] { return server.getTickCounter() == target; }));
}
} // namespace

TEST(TimerServiceTest, ServicesTickOnTheirPhaseOffsets)
{
    struct Case
    {
        uint32_t period;
        uint32_t offset;
        std::vector<uint32_t> firstBeats;
    };
    const Case cases[] = {
        {20, 1, {4, 9, 14}}, {100, 3, {22, 47, 72}}, {200, 4, {46, 96, 146}}, {500, 0, {125, 250, 375}},
        {1000, 1, {249, 499, 749}},
    };
    for (const Case& test : cases)
    {
        TimerService service(test.period, test.offset);
        std::vector<uint32_t> beats;
        for (uint32_t beat = 1; beats.size() < 3; ++beat)
        {
            if (service.isDue(beat))
                beats.push_back(beat);
        }
        EXPECT_EQ(test.firstBeats, beats) << test.period;
    }
}

TEST(TimerServiceTest, NullConsumerIsNeitherAddedNorRemoved)
{
    TimerService service(100, 3);
    EXPECT_FALSE(service.addClient(nullptr, 5));
    EXPECT_EQ(0, service.removeClient(nullptr));
    EXPECT_EQ("--- 100 ms service (0) ---\n", service.toString());
}

class TimerServerTest : public ::testing::Test
{
protected:
    TimerServerTest() { server.start(); }
    ~TimerServerTest() override { EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE)); }

    TimerServer server{"TimerServer", 18, 3000};
    RecordingProcess clients;
    ScopedProcess clientProcess{clients, "TickClients"};
};

TEST_F(TimerServerTest, EachServiceTicksItsClientsOnItsBeats)
{
    EXPECT_EQ(&server, TimerServer::getInstance());
    TickCounter counters[5];
    const int32_t bases[5] = {20, 100, 200, 500, 1000};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(server.regService(&counters[i], bases[i], clientProcess.pid));
    Beat(server, 250);
    // Beats 4, 9 .. 249; 22 .. 247; 46 .. 246; 125 and 250; 249.
    const int expected[5] = {50, 10, 5, 2, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(WaitUntil([&] { return counters[i].ticks.load() == expected[i]; })) << bases[i];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1, server.deregService(&counters[i], bases[i]));
}

TEST_F(TimerServerTest, TwiceRegisteredClientGetsTwoTicksAndOneDeregistrationRemovesBoth)
{
    TickCounter counter;
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    Beat(server, 5);
    ASSERT_TRUE(WaitUntil([&] { return counter.ticks.load() == 2; }));
    EXPECT_EQ(0, server.deregService(&counter, 100));
    EXPECT_EQ(0, server.deregService(&counter, 30));
    EXPECT_EQ(2, server.deregService(&counter, 20));
    EXPECT_EQ(0, server.deregService(&counter, 20));
    Beat(server, 10);
    EXPECT_EQ(2, counter.ticks.load());
}

TEST_F(TimerServerTest, UnknownTimeBasePanicsAndAddsNothing)
{
    PanicRecorder panics;
    TickCounter counter;
    for (int32_t base : {0, 4, 50, 2000, -1})
        EXPECT_FALSE(server.regService(&counter, base, clientProcess.pid)) << base;
    EXPECT_EQ((std::vector<std::string>{"Set timebase to 0 ms failed, 'TickClients'",
                                        "Set timebase to 4 ms failed, 'TickClients'",
                                        "Set timebase to 50 ms failed, 'TickClients'",
                                        "Set timebase to 2000 ms failed, 'TickClients'",
                                        "Set timebase to -1 ms failed, 'TickClients'"}),
              panics.Texts());
    EXPECT_EQ(std::string::npos, server.toString().find("(1)"));
}

TEST_F(TimerServerTest, ClientOfAnEndedProcessIsHarmless)
{
    TickCounter counter;
    RecordingProcess gone;
    int32_t gonePid = OSUtil::CreateProcess(&gone, "GoneClient", 8000, 20, 0, 0);
    OSUtil::StartProcess(gonePid);
    ASSERT_TRUE(server.regService(&counter, 20, gonePid));
    ASSERT_TRUE(OSUtil::KillProcess(gonePid, OSUtil::WAIT_INFINITE));
    const int32_t liveTicks = TraceOS::GetLiveCount(TickSignal::classId());
    Beat(server, 20);
    EXPECT_EQ(liveTicks, TraceOS::GetLiveCount(TickSignal::classId()));
    EXPECT_EQ(1, server.deregService(&counter, 20));
}

// A beat taken in place counts like one handed over: the services keep their phases and the ticks come
// from the server. Only the waiting server's own pid lets it.
TEST_F(TimerServerTest, BeatsTakenInPlaceTickAsTheServerAndKeepThePhases)
{
    TickCounter counter;
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    Beat(server, 3);
    EXPECT_FALSE(TimerServer::beatInPlace(server.getPid() + 1));
    EXPECT_FALSE(TimerServer::beatInPlace(-1));
    bool foreignRefused = false;
    std::thread([&] { foreignRefused = !TimerServer::beatInPlace(server.getPid()); }).join();
    EXPECT_TRUE(foreignRefused) << "a thread outside the process model";
    const int32_t self = OSUtil::GetCurrentPid();
    for (uint32_t beat = 4; beat <= 9; ++beat)
    {
        // The server may still be on its way back to its wait after the beat before.
        ASSERT_TRUE(WaitUntil([&] { return TimerServer::beatInPlace(server.getPid()); })) << beat;
        EXPECT_EQ(beat, server.getTickCounter());
        EXPECT_EQ(self, OSUtil::GetCurrentPid()) << "the caller is itself again";
    }
    EXPECT_TRUE(WaitUntil([&] { return counter.ticks.load() == 2; }));
    EXPECT_EQ(server.getPid(), counter.sender.load());
    Beat(server, 5);
    EXPECT_TRUE(WaitUntil([&] { return counter.ticks.load() == 3; }));
    EXPECT_EQ(1, server.deregService(&counter, 20));
}

TEST_F(TimerServerTest, KillDuringTheWaitEndsTheLoopWithoutAnotherTick)
{
    TickCounter counter;
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    Beat(server, 3);
    EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE));
    EXPECT_EQ(3u, server.getTickCounter());
    EXPECT_EQ(0, counter.ticks.load());
    EXPECT_EQ(1, server.deregService(&counter, 20));
}

TEST(TimerServerLifeTest, InstanceLivesWithTheServer)
{
    EXPECT_EQ(nullptr, TimerServer::getInstance());
    {
        TimerServer server("TimerServer", 18, 3000);
        EXPECT_EQ(&server, TimerServer::getInstance());
        EXPECT_EQ(0, OSUtil::GetFastSemValue(server.getPid()));
        EXPECT_EQ("TimerServer", OSUtil::GetProcessName(server.getPid()));
        EXPECT_EQ(0, OSUtil::GetProcessPriority(server.getPid()));  // the host keeps no priority
    }
    EXPECT_EQ(nullptr, TimerServer::getInstance());
}

namespace
{
class TimerServerDumpTest : public ::testing::Test
{
protected:
    TraceServerFixture traceServer;
};
} // namespace

TEST_F(TimerServerDumpTest, DumpListsEveryServiceAndItsClients)
{
    TraceTestBlock block("TimerDumpBlock");
    std::unique_ptr<TimerServer> server;
    block.Run([&] { server = std::make_unique<TimerServer>("TimerServer", 18, 3000); });
    server->start();
    RecordingProcess owner;
    ScopedProcess ownerProcess(owner, "DumpClient");
    TickCounter counters[3];
    for (TickCounter& counter : counters)
        ASSERT_TRUE(server->regService(&counter, 100, ownerProcess.pid));
    block.Run([] { TraceServer::ExecuteCommand("call TimeServerDump()"); });
    // The server writes the dump when it takes the request, at its next beat.
    OSUtil::SignalFastSem(server->getPid());
    std::string expected = "TimerServer State\n--- 20 ms service (0) ---\n--- 100 ms service (3) ---\n";
    for (TickCounter& counter : counters)
        expected += "'DumpClient' with Sig-Consumer=0x" + Hex(&counter) + "\n";
    expected += "--- 200 ms service (0) ---\n--- 500 ms service (0) ---\n--- 1000 ms service (0) ---\n";
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        return std::find(lines.begin(), lines.end(), expected) != lines.end();
    }));
    EXPECT_EQ(9, std::count(expected.begin(), expected.end(), '\n'));
    EXPECT_TRUE(OSUtil::KillProcess(server->getPid(), OSUtil::WAIT_INFINITE));
}
