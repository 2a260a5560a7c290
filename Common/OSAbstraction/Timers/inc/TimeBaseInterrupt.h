#pragma once

#include <atomic>
#include <cstdint>

#include "InterruptEntry.h"

// The beat of the timer system: the interrupt process "TBI", called every 4 ms, adds one count to the
// fast semaphore of its target (the timer server) on each call, unless the server lets it take the beat
// in place (TimerServer::beatInPlace), and watches how far the target has fallen behind: backlogs of 10,
// 50, 100, 150 ... counts are logged as OS errors, each once. While the target lets beats pass as quiet
// (TimerServer::quietBeats), the thread sleeps through them and takes them on waking. Its calls
// run on its own interrupt thread; other threads only make, start and kill it.
class TimeBaseInterrupt : public InterruptEntry<TimeBaseInterrupt>
{
public:
    static constexpr uint32_t PERIOD_MS = 4;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Error code of a backlog report.
    static constexpr uint32_t BACKLOG_ERROR_CODE = 0x12348765;

    // Creates the interrupt process "TBI" (stopped until started) and keeps its pid.
    TimeBaseInterrupt();
    // Kills the process if it still runs.
    ~TimeBaseInterrupt() override;

    void onPeriod() override;
    // The beats the target lets pass; none while no target is set.
    uint64_t quietPeriods(uint64_t nextDue) override;

    static int32_t getOwnPid() { return ownPid; }
    // The process whose fast semaphore is signalled; -1 (the beats do nothing) until it is set.
    static void setTargetPid(int32_t pid) { targetPid = pid; }
    static int32_t getTargetPid() { return targetPid; }
    // The largest backlog seen, and the backlog at which the next report is written.
    static int getBacklogMaximum() { return backlogMaximum; }
    static int getReportThreshold() { return reportThreshold; }

private:
    static inline std::atomic<int32_t> ownPid{-1};
    static inline std::atomic<int32_t> targetPid{-1};
    static inline std::atomic<int> backlogMaximum{0};
    static inline std::atomic<int> reportThreshold{10};
};
