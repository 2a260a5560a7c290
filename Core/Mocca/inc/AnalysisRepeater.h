#pragma once

#include <cstdint>

#include "AppProcess.h"

class IntervalTimer;
class ListSignal;
class SyncSignal;
class TimeOverSignal;
class TotabSignal;

// Timed analysis repetitions: a controller starts a series of analyses with a repetition time, a
// minimum pause after each analysis, a number of repetitions and a series id. The timing runs in the
// sequencer list -16, which the process defines at start-up: the list waits for the repetition timer
// in parallel, waits for the minimum pause, starts an analysis and loops; the process arms the timers
// and completes the list's waiting instructions by sending their held completion syncs on expiry. It
// counts the analyses started through the run timer's notifications.
//
// Each of the two timers has a handle of its own; a timer is armed only for a time it can hold, so a
// series whose times exceed the timer's range is refused. Commands, notifications and expiries all
// arrive on its own thread.
class AnalysisRepeater : public AppProcess
{
public:
    static constexpr int32_t LIST_NUMBER = -16;
    // Sent by the list when the repetition timer expired (the parallel TARP:WAIT completed).
    static constexpr int32_t SYNC_WAIT_DONE = 80061;
    static constexpr int32_t REPLY_REFUSED = 502;
    static constexpr const char* LISTING = "TARP";
    // The instructions that define list -16, in order.
    static constexpr int LIST_LENGTH = 10;
    static const char* const LIST_DEFINITION[LIST_LENGTH];

    AnalysisRepeater();
    ~AnalysisRepeater() override;

    void sigHandler(SigBase* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The milliseconds of a time in minutes, computed in 64 bits; false when the timer cannot hold it.
    static bool minutesToTimerMs(double minutes, uint32_t& ms);

private:
    enum TimerId : uint32_t
    {
        WAIT_TIMER = 0,
        MIN_TIMER = 1
    };

    void handleCommand(TotabSignal* command);
    // The reply codes: 0, or 502 when refused.
    int32_t start(TotabSignal* command);
    void waitRepetition(TotabSignal* command);
    void waitMinimum(TotabSignal* command);
    void answerState(TotabSignal* command);
    int32_t map(int32_t sync);
    // The commands that set up the series again.
    void list(ListSignal* job);
    void onTimeOver(TimeOverSignal* signal);
    // Arms timer id for ms, replacing a timer of that id still running and the sync it held.
    void arm(TimerId id, uint32_t ms, SyncSignal* sync);
    // Cancels both timers and deletes their held syncs.
    void cancelTimers();
    // Ends a running series: timers cancelled, list -16 stopped.
    void endSeries();

    double repTime = 0;
    double minTimeBetween = 0;
    int32_t repNum = 0;
    int32_t seriesId = 0;
    int32_t actRepNumber = 0;
    bool active = false;
    int64_t seriesStart = 0;
    int64_t lastStart = 0;
    int64_t lastAnalysisStop = 0;
    // The sync that sync 80061 is mapped to; 0 for none.
    int32_t mappedSync = 0;
    // Per timer id: the handle of the running timer and the completion sync it holds.
    IntervalTimer* timers[2] = {nullptr, nullptr};
    SyncSignal* heldSyncs[2] = {nullptr, nullptr};
};
