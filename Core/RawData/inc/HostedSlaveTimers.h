#pragma once

#include <cstdint>
#include <functional>

#include "HostedRawDataTick.h"
#include "HostedSlaveReadyPoll.h"

class SigBase;

// The timers of a hosted slave's main process that has no others: from the slave's connection on, the
// ready poll and the raw-data tick. An expiry of any other cookie is a broken timer of the main's own.
//
// Threads: part of its owner's process; every call on that process's thread.
class HostedSlaveTimers
{
public:
    // readyGroup, pollCookie, refusal, onReady: those of the ready poll; tickCookie: that of the tick.
    HostedSlaveTimers(uint8_t readyGroup, uint32_t pollCookie, const char* refusal, std::function<void()> onReady,
                      uint32_t tickCookie);

    // The ticks go to pid, the block's raw-data timer process (INIT).
    void setTimerProcess(int32_t pid) { rawDataTick.setTimerProcess(pid); }
    // Registers owner with the CAN-slave proxy as the client of the ready group (INIT).
    void registerWith(int32_t proxy, int32_t owner) { readyPoll.registerWith(proxy, owner); }
    // Takes and frees the slave's connection, which starts the poll and the tick, the signals of both and
    // any other timer expiry, which panics with "unexpected cookie"; answers false for any other signal,
    // which stays the caller's.
    bool take(SigBase* signal);
    // Ends the poll and the tick (DEINIT).
    void stop();

private:
    HostedSlaveReadyPoll readyPoll;
    HostedRawDataTick rawDataTick;
};
