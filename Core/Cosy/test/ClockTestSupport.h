#pragma once

#include "CosyClock.h"
#include "ClockManager.h"
#include "ClockSignals.h"
#include "CosyTestSupport.h"
#include "EntryLog.h"
#include "FileSystemForcedLines.h"
#include "ManualTimers.h"
#include "RunnableObject.h"
#include "SigContainer.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"

#include <atomic>

// The test's peer of the clock manager: every request and tick of the test goes through it, so that the
// manager takes them in the test's order; it receives the manager's answers and, through the sync
// resolver, every sync sent in the program. Entries: "S<sync>/<stamp>" for a sync, "W<result>/<error>"
// for an answered wall-clock request. Its handler runs on its own thread; the test's thread reads.
class ClockPeer : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        SignalHandle<> held(signal);
        if (auto* carrier = signalCast<SigContainer>(signal))
            carrier->takeSignal()->Send(ClockManager::getClockManagerPid());
        else if (auto* sync = signalCast<SyncSignal>(signal))
            log.Add("S" + std::to_string(sync->getSyncNumber()) + "/" + std::to_string(sync->getAnalysisStamp()));
        else if (auto* action = signalCast<ActionClockSignal>(signal))
            log.Add("W" + std::to_string(action->result) + "/" + std::to_string(action->error));
        else if (auto* time = signalCast<GetClockSignal>(signal))
        {
            lastTime = time->time;
            ++times;
        }
    }

    EntryLog log;
    std::atomic<int32_t> lastTime{0};
    std::atomic<int> times{0};
};

// A sequencer block whose timers the test expires itself and whose syncs reach the peer.
class ClockCoreTest : public CosyCoreTest
{
protected:
    static constexpr int32_t STAMP = 5;

    void SetUp() override
    {
        CosyCoreTest::SetUp();
        peerPid = OSUtil::CreateProcess(&peer, "ClockTestPeer", 8000, 20, block, 0);
        OSUtil::StartProcess(peerPid);
        resolvedPid = peerPid;
        SyncSignal::setSyncResolver(&toPeer);
    }
    void TearDown() override
    {
        SyncSignal::setSyncResolver(nullptr);
        (void)OSUtil::KillProcess(peerPid);
        CosyCoreTest::TearDown();
    }

    // Hands a new T(arguments) to the clock manager through the peer.
    template <class T, class... Arguments>
    void Send(Arguments... arguments)
    {
        RunInBlock(block, [&] {
            auto* carrier = new SigContainer();
            carrier->InsertSignal(new T(arguments...));
            OSUtil::Send(carrier, peerPid);
        });
    }
    void Request(int32_t kind, int32_t clock, int32_t time, bool absolute, int32_t sync)
    {
        Send<ActionClockSignal>(kind, clock, time, absolute, sync, STAMP);
    }
    // The clock's time in hundredths, once the manager has taken everything sent before.
    int32_t Time(int32_t clock)
    {
        const int before = peer.times;
        Send<GetClockSignal>(clock, 0);
        EXPECT_TRUE(WaitUntil([&] { return peer.times > before; }));
        return peer.lastTime;
    }
    // The handle of the clock's timer set last (null when none was set).
    IntervalTimer* TimerOf(int32_t clock)
    {
        Time(clock);
        IntervalTimer* handle = nullptr;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.cookie == static_cast<uint32_t>(clock))
                handle = timer.handle;
        return handle;
    }
    // count expiries of the timer (each of the clock's current one when none is given: its first tick
    // after a start sets another timer).
    void Tick(int32_t clock, int count, IntervalTimer* timer = nullptr)
    {
        for (int each = 0; each < count; ++each)
            Send<TimeOverSignal>(static_cast<uint32_t>(clock), timer != nullptr ? timer : TimerOf(clock),
                                 Cosy::Clock::TICK_MS, 1u);
    }
    // The entries of the peer since the last call, once the manager has taken everything sent before.
    Strings NewEntries()
    {
        Time(0);
        Strings entries = peer.log.Entries();
        Strings fresh(entries.begin() + static_cast<std::ptrdiff_t>(seen), entries.end());
        seen = entries.size();
        return fresh;
    }
    // The clock dump of "~COSY:DBUG:CLK?", its times and start values left out, once the manager has
    // taken everything sent before (the query comes another way than the signals).
    std::string Dump()
    {
        Time(0);
        FileSystemForcedLines forced;
        EXPECT_EQ("RA 00000 ~COSY:DBUG:CLK", Ask("~COSY:DBUG:CLK?"));
        for (const std::string& line : forced.Get())
            if (line.rfind("CLKM- ", 0) == 0)
                return WithoutClockTimes(line.substr(6));
        return "no dump";
    }
    // The dump with the numbers after "], time=" and ", startValue=" of the clock lines made "#".
    static std::string WithoutClockTimes(std::string dump)
    {
        for (const char* field : {"], time=", ", startValue="})
            for (size_t at = dump.find(field); at != std::string::npos; at = dump.find(field, at + 1))
            {
                const size_t number = at + std::char_traits<char>::length(field);
                dump.replace(number, dump.find(',', number) - number, "#");
            }
        return dump;
    }

    static int32_t toPeer(SyncSignal&) { return resolvedPid; }

    ManualTimers timers;
    ClockPeer peer;
    int32_t peerPid = 0;
    size_t seen = 0;
    static inline std::atomic<int32_t> resolvedPid{0};
};
