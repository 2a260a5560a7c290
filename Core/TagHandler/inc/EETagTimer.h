#pragma once

#include <atomic>
#include <cstdint>

#include "AppTInt.h"

// The time-out timer of an EEPROM tag driver, a process "EETagTimer<n>" (n counts the timers of the
// program from 1) on the 4 ms beat. Armed with a number of ticks, it counts them down and then sends one
// EETagTimerSig to its target; unarmed it rests, so it wakes no thread.
//
// SetTarget, Start and Stop may be called from any thread; the countdown runs on the timer's thread.
class EETagTimer : public AppTInt
{
public:
    static constexpr uint32_t PERIOD_MS = 4;
    static constexpr uint32_t STACK_SIZE = 8000;

    EETagTimer();
    ~EETagTimer() override;

    void SetTarget(int32_t pid) { target.store(pid); }
    // Arms the timer for ms: ms / 4 + 1 ticks above 4 ms, else 1 tick; answers the ticks set.
    int32_t Arm(int32_t ms);
    void Disarm() { armed.store(false); }

    void sigHandler(SigBase* signal) override;
    void tick() override;

protected:
    bool resting() const override { return !armed.load(); }

private:
    std::atomic<int32_t> target{-1};
    std::atomic<int32_t> countdown{0};
    std::atomic<bool> armed{false};
};
