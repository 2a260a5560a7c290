#pragma once

#include <cstdint>

class IntervalTimer;
class SigBase;

// The raw-data time base of a hosted slave's main process: from the slave's connection on, a tick to
// the block's "RawDataTimerProcess" every 100 ms until DEINIT.
//
// Threads: part of its owner's process; every call on that process's thread.
class HostedRawDataTick
{
public:
    static constexpr uint32_t TICK_MS = 100;

    // cookie: that of the tick timer's expiries, apart from the owner's other timers.
    explicit HostedRawDataTick(uint32_t cookie) : cookie(cookie) {}

    // The ticks go to pid, the block's raw-data timer process (INIT).
    void setTimerProcess(int32_t pid) { timerProcess = pid; }
    // The slave is connected: ticks from now on, unless it does already.
    void start();
    // Takes and frees the expiries of the tick timer; answers false for any other signal, which stays
    // the caller's.
    bool take(SigBase* signal);
    // Ends the ticks (DEINIT).
    void stop();

private:
    const uint32_t cookie;
    int32_t timerProcess = -1;
    IntervalTimer* timer = nullptr;
};
