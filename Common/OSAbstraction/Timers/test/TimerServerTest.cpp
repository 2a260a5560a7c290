#include "Clock.h"
#include "InterruptEntry.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "SigConsumer.h"
#include "TickSignal.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "TimerService.h"
#include "TraceOS.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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
        // The count is what the test waits for, so it is raised last: once the test has seen it, the
        // consumer no longer touches the counter, which the test may then let go.
        sender = signal->getSender();
        ++ticks;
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

constexpr uint64_t BEAT_NS = uint64_t{TimeBaseInterrupt::PERIOD_MS} * 1000000;

// The number of beats from 1 to last on which the 20 ms service ticks, due (the first at firstDue) at or
// after joined.
int TwentyMsBeatsDueFrom(uint64_t firstDue, uint32_t last, uint64_t joined)
{
    int count = 0;
    for (uint32_t beat = 1; beat <= last; ++beat)
    {
        if ((1 + beat) % 5 == 0 && firstDue + (beat - 1) * BEAT_NS >= joined)
            ++count;
    }
    return count;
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

// Quiet beats: those up to the next beat on which a service with clients ticks, at most the horizon, and
// none while the server is not waiting for a plain beat.
TEST_F(TimerServerTest, QuietBeatsLastUntilTheNextBeatOfAServiceWithClients)
{
    const int32_t serverPid = server.getPid();
    const uint64_t nextDue = Clock::MonotonicCounter();
    // The server may still be on its way to its first wait.
    ASSERT_TRUE(WaitUntil([&] { return TimerServer::quietBeats(serverPid, nextDue) != 0; }));
    struct Case
    {
        std::vector<int32_t> bases;
        uint32_t quiet;
    };
    // The first ticks come at beat 4, 22, 46, 125 and 249.
    const Case cases[] = {
        {{}, TimerServer::QUIET_HORIZON}, {{20}, 3}, {{100}, 21}, {{200}, 45}, {{500}, 124}, {{1000}, 248},
        {{1000, 100, 200}, 21},
    };
    for (const Case& test : cases)
    {
        TickCounter counter;
        for (int32_t base : test.bases)
            ASSERT_TRUE(server.regService(&counter, base, clientProcess.pid));
        EXPECT_EQ(test.quiet, TimerServer::quietBeats(serverPid, nextDue)) << ::testing::PrintToString(test.bases);
        for (int32_t base : test.bases)
            EXPECT_EQ(1, server.deregService(&counter, base));
    }
    EXPECT_EQ(0u, TimerServer::quietBeats(serverPid + 1, nextDue));
    // A queued signal is taken with the next beat, which is therefore not quiet.
    OSUtil::Send(new ProbeSig(1), serverPid);
    EXPECT_EQ(0u, TimerServer::quietBeats(serverPid, nextDue));
    Beat(server, 1);
    TickCounter counter;
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    EXPECT_EQ(2u, TimerServer::quietBeats(serverPid, nextDue)) << "beat 1 taken, beat 4 ticks";
    EXPECT_EQ(1, server.deregService(&counter, 20));
}

// The beats of a quiet stretch count as they come due, before anyone takes them, and once when taken.
// Taken late, they tick no client that registered after they were due: a client clocking in during the
// stretch gets its first tick on the first beat due after it registered, not at once.
TEST_F(TimerServerTest, QuietBeatsCountWhenDueAndTickNoClientThatJoinedAfterThem)
{
    const int32_t serverPid = server.getPid();
    const uint64_t firstDue = Clock::MonotonicCounter() - 20 * BEAT_NS;
    ASSERT_TRUE(WaitUntil([&] { return TimerServer::quietBeats(serverPid, firstDue) == TimerServer::QUIET_HORIZON; }));
    EXPECT_GE(server.getTickCounter(), 21u);
    EXPECT_LE(server.getTickCounter(), TimerServer::QUIET_HORIZON);

    TickCounter counter;
    const uint64_t joinedAfter = Clock::MonotonicCounter();
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    const uint64_t joinedBefore = Clock::MonotonicCounter();
    for (uint32_t beat = 1; beat <= TimerServer::QUIET_HORIZON; ++beat)
        ASSERT_TRUE(TimerServer::beatInPlace(serverPid)) << beat;
    EXPECT_EQ(TimerServer::QUIET_HORIZON, server.getTickCounter());
    // All ticks sent before it have reached the client when the marker has.
    OSUtil::Send(new ProbeSig(1), clientProcess.pid);
    ASSERT_TRUE(clients.WaitForCount(1));
    EXPECT_GE(counter.ticks.load(), TwentyMsBeatsDueFrom(firstDue, TimerServer::QUIET_HORIZON, joinedBefore));
    EXPECT_LE(counter.ticks.load(), TwentyMsBeatsDueFrom(firstDue, TimerServer::QUIET_HORIZON, joinedAfter));
    EXPECT_LT(counter.ticks.load(), 50) << "beats 4 .. 19 were due before the client joined";

    // After the stretch every client ticks again.
    const int ticks = counter.ticks.load();
    Beat(server, 4);
    EXPECT_TRUE(WaitUntil([&] { return counter.ticks.load() == ticks + 1; }));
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

// An interrupt process that asks the timer server for its quiet beats before each wait, and then sleeps
// until it is woken, however many the server answered; it takes no beat.
class QuietAsker : public InterruptEntry<QuietAsker>
{
public:
    explicit QuietAsker(int32_t serverPid) : serverPid(serverPid) {}

    uint64_t quietPeriods(uint64_t nextDue) override
    {
        const uint32_t answer = TimerServer::quietBeats(serverPid, nextDue);
        std::lock_guard<std::mutex> guard(mutex);
        answers.push_back(answer);
        return answer == 0 ? 0 : UINT32_MAX;
    }
    // The answers since the first one of a waiting server without clients.
    std::vector<uint32_t> Answers()
    {
        std::lock_guard<std::mutex> guard(mutex);
        const auto first = std::find(answers.begin(), answers.end(), TimerServer::QUIET_HORIZON);
        return {first, answers.end()};
    }

    const int32_t serverPid;

private:
    std::mutex mutex;
    std::vector<uint32_t> answers;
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

// The process that lets quiet beats pass is woken when a client registers whose service ticks within the
// stretch, and when a dump is requested (the server takes it with its next beat); it then learns how the
// stretch changed. A client whose first tick comes after the stretch wakes nobody.
TEST_F(TimerServerDumpTest, ARegistrationDueInTheStretchAndADumpRequestWakeTheProcessThatLetsQuietBeatsPass)
{
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    RecordingProcess owner;
    ScopedProcess ownerProcess(owner, "QuietClient");
    QuietAsker asker(server.getPid());
    const int32_t askerPid = OSUtil::CreateInterruptProcess(&asker, TimeBaseInterrupt::PERIOD_MS, "QuietAsker", 8000, 0, 0);
    OSUtil::StartProcess(askerPid);
    using Answers = std::vector<uint32_t>;
    ASSERT_TRUE(WaitUntil([&] { return asker.Answers().size() == 1; }));

    TickCounter counter;
    ASSERT_TRUE(server.regService(&counter, 100, ownerProcess.pid));
    ASSERT_TRUE(WaitUntil([&] { return asker.Answers() == Answers{TimerServer::QUIET_HORIZON, 21}; }));
    ASSERT_TRUE(server.regService(&counter, 1000, ownerProcess.pid));  // first due on beat 249
    TraceServer::ExecuteCommand("call TimeServerDump()");
    ASSERT_TRUE(WaitUntil([&] { return asker.Answers().size() >= 3; }));
    const Answers answers = asker.Answers();
    EXPECT_EQ((Answers{TimerServer::QUIET_HORIZON, 21, 0}), Answers(answers.begin(), answers.begin() + 3));
    EXPECT_TRUE(OSUtil::KillProcess(askerPid, OSUtil::WAIT_INFINITE));
    EXPECT_EQ(1, server.deregService(&counter, 100));
    EXPECT_EQ(1, server.deregService(&counter, 1000));
    EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE));
}

namespace
{
// The timer server with the time-base interrupt beating it, as core management sets them up.
class BeatenServerTest : public TimerServerTest
{
protected:
    BeatenServerTest()
    {
        TimeBaseInterrupt::setTargetPid(server.getPid());
        OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    }
    ~BeatenServerTest() override { EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE)); }

    TimeBaseInterrupt beat;
};
} // namespace

// Without clients the beat sleeps, and the counter still follows the beats due. A client that clocks in
// meanwhile gets its ticks at once on its time base, but none from the beats that were due before it
// came; and the beats taken on waking are no backlog.
TEST_F(BeatenServerTest, AClientClockingInDuringAQuietStretchTicksOnTimeAndNotEarly)
{
    ASSERT_LT(TimeBaseInterrupt::getBacklogMaximum(), 10);
    ASSERT_TRUE(WaitUntil([&] { return server.getTickCounter() >= 12; }));
    const uint32_t before = server.getTickCounter();
    TickCounter counter;
    ASSERT_TRUE(server.regService(&counter, 20, clientProcess.pid));
    ASSERT_TRUE(WaitUntil([&] { return counter.ticks.load() >= 3; }));
    const int ticks = counter.ticks.load();
    const uint32_t after = server.getTickCounter();
    // Beat `before` itself may still be sending its ticks while the client registers.
    int due = 0;
    for (uint32_t beat = before; beat <= after; ++beat)
        due += (1 + beat) % 5 == 0 ? 1 : 0;
    EXPECT_LE(ticks, due) << "beats " << before << " to " << after;
    EXPECT_EQ(1, server.deregService(&counter, 20));
    EXPECT_LT(TimeBaseInterrupt::getBacklogMaximum(), 10);
}
