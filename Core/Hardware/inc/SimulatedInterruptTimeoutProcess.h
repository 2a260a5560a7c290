#pragma once

#include "AppTInt.h"
#include "SignalHandle.h"

#include <cstdint>
#include <map>

class SimulatedInterruptSignal;

// The process "SimulatedInterruptTimeoutProcess" (every 4 ms, outside the abort group): a
// SimulatedInterruptSignal without delay goes on to its target at once; one with a delay waits until its
// due time (the process's milliseconds, which each tick advances by 4) and goes on at the first tick at
// or after it, with the other due ones in due-time order (those of one due time in arrival order).
// While no signal waits the process rests, as its ticks would only count milliseconds: the count stops
// and goes on with the ticks that start again one period after the next signal, so that a delay counts
// from that signal. Signals still waiting when the process ends are freed.
//
// The waiting signals belong to the process's own thread (its handler and its ticks).
class SimulatedInterruptTimeoutProcess final : public AppTInt
{
public:
    static constexpr uint32_t PERIOD_MS = 4;

    SimulatedInterruptTimeoutProcess();
    ~SimulatedInterruptTimeoutProcess() override;

    void sigHandler(SigBase* signal) override;
    void tick() override;

    size_t pendingCount() const { return pending.size(); }

protected:
    bool resting() const override { return pending.empty(); }

private:
    uint64_t now = 0;
    std::multimap<uint64_t, SignalHandle<SimulatedInterruptSignal>> pending;
};
