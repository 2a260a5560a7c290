#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"

class ClearSig;
class Counter;
class DecCounter;
class DecReloadValue;
class DiagBuffer;
class GetCounterSignal;
class IncCounter;
class IncReloadValue;
class PhaseCounter;
class SetCounterSignal;
class ThresholdNotificationSignal;
class TimeOverSignal;
class TotabSignal;

// The block's counter manager "CounterManager": it owns the block's counters and applies every counter
// signal to them in the order they arrive, whether a process of the block or another node (through the
// sync manager) sent it. A diag row "CNTR" records each change.
class CounterManager final : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_NOT_ACCEPTED = 909;
    static constexpr int32_t REPLY_NO_COUNTER = 912;
    // Diag-row results of an operation without effect.
    static constexpr int32_t RESULT_INVALID_ID = -9000;
    static constexpr int32_t RESULT_UNKNOWN = -9003;
    static constexpr int32_t RESULT_NONE = -42;

    CounterManager();
    ~CounterManager() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The counter manager of the calling block; 0 when it has none.
    static int32_t getCounterManagerPid();

    Counter* findCounter(int32_t id) const;
    Counter* findPhaseCounter() const;
    void killCounter(int32_t id);
    void killCounters(int32_t first, int32_t last);
    void killAllCounters();
    std::string dumpCounters() const;

private:
    void onInc(IncCounter* signal);
    void onDec(DecCounter* signal);
    void onIncReload(IncReloadValue* signal);
    void onDecReload(DecReloadValue* signal);
    void onSet(SetCounterSignal* signal);
    void onGet(GetCounterSignal* signal);
    void onThreshold(ThresholdNotificationSignal* signal);
    void onClear(ClearSig* signal);
    void onTimeOver(TimeOverSignal* signal);
    void onCommand(TotabSignal* command);
    int32_t decrementPhase(DecCounter& signal);
    void row(char letter, int32_t id, int32_t sync, int32_t stamp, int32_t node, int32_t value);

    const int32_t block;
    std::map<int32_t, std::unique_ptr<Counter>> counters;
    std::unique_ptr<DiagBuffer> counterDiag;
    int32_t presetValue = -1;
    std::map<int32_t, int32_t> testCounters;
    // Tells the expiry of the current analysis-phase counter's timer from one still queued for an
    // earlier one.
    uint32_t phaseCookie = 0;
};
