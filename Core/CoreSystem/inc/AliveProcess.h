#pragma once

#include <atomic>
#include <cstdint>

#include "AppProcess.h"

// One of the two alive processes ("AliveLow", "AliveHigh"): it blinks indicator 3 of the host dialog,
// so that one sees that processes of low and of high priority still get to run. It keeps one signal
// circulating through its own queue for its whole life. Its handlers run on its own process's thread;
// other threads only make, start and end it.
class AliveProcess : public AppProcess
{
public:
    static constexpr uint32_t STACK_SIZE = 2000;
    static constexpr uint8_t LOW_PRIORITY = 30;
    static constexpr int32_t LOW_PERIOD_MS = 200;
    static constexpr uint8_t HIGH_PRIORITY = 0;
    static constexpr int32_t HIGH_PERIOD_MS = 2500;
    // "AliveHigh" wakes this many times per period and switches the indicator on every last one.
    static constexpr int32_t HIGH_ROUNDS = 5;

    AliveProcess(const char* name, uint8_t priority, int32_t periodMs);

    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

    bool IsLit() const { return lit; }
    // The round counter of "AliveHigh".
    static uint8_t GetRounds();

private:
    std::atomic<bool> lit;
    int32_t period;
    bool high;
};
