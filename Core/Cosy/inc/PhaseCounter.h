#pragma once

#include "Counter.h"

class IntervalTimer;

// The analysis-phase counter (id 65535): a barrier over the lists of all nodes of an analysis. It
// raises sync 2000000000 exactly once: when a decrement brings it to zero, or when its 10 s timer,
// set for the creating process, expires first (with the stamp of the last decrement).
class PhaseCounter final : public Counter
{
public:
    static constexpr int32_t ID = 65535;
    static constexpr int32_t SYNC = 2000000000;
    static constexpr uint32_t TIMEOUT_MS = 10000;

    // cookie: the value the timer's expiry carries, which tells this counter's expiry from any other.
    PhaseCounter(int32_t value, uint32_t cookie);
    ~PhaseCounter() override;

    int32_t incReload() override;
    // Raises the fatal error: nothing counts the barrier up.
    void increment() override;
    bool decrement(int32_t sync, int32_t stamp) override;
    void setValue(int32_t v) override;
    std::string toText() const override;

    // The time-out: raises the sync with the stored stamp.
    void timeout();
    uint32_t getCookie() const { return cookie; }

private:
    void stopTimer();

    int32_t timeoutSync = SYNC;
    int32_t stamp = 0;
    IntervalTimer* timer = nullptr;
    // The start tick, once zero or timed out the time used (ms).
    uint32_t ticks = 0;
    const uint32_t cookie;
};
