#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AppProcess.h"
#include "TokenSenderQueue.h"

class AbortSignal;
class DeInitSignal;
class DiagBuffer;
class EventSignal;
class IntervalTimer;
class RunTimerRegisterSignal;
class RunTimerState;
class TotabSignal;

// The run coordination's own process of a block: it registers the run-coordination command table,
// keeps the module's production statistics ("DaForProSta", "DFPS"), runs the analysis timeout, the
// switch-on time ("ATON") and the watchdogs and delays of the system state machines on a 100 ms tick,
// and routes "ABRT", "STOP" and "RSET" through the event controller. One per block.
//
// Its handlers run on its own thread. The static functions below serve any process of the block: they
// use the block's values (analysis stamps, module count), locked, which exist while the block's Mocca
// process exists; without one the readers get 0 and the writers change nothing.
class MoccaProcess : public AppProcess
{
public:
    // 10 ms counts of one 100 ms tick, of the start watchdog and of the delays after abort and reset.
    static constexpr uint32_t COUNTS_PER_TICK = 10;
    static constexpr uint32_t WATCHDOG_COUNTS = 1000;
    static constexpr uint32_t DELAY_COUNTS = 150;
    // Switch-on times this many seconds ahead or more are refused.
    static constexpr int64_t MAX_SWITCH_ON_SECONDS = 26843544;

    MoccaProcess(bool moduleLike, RunTimerState* runTimer);
    ~MoccaProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The statistics record: total, on, analysis and run time (s), analysis count, last update.
    struct Statistics
    {
        uint32_t totalTime;
        uint32_t onTime;
        uint32_t analysisTime;
        uint32_t runTime;
        uint32_t analysisCount;
        uint32_t lastUpdate;
    };
    const DiagBuffer* getStatisticsDiary() const { return statisticsDiary.get(); }

    static uint16_t getCurrentAnalysisStamp();
    // The stamp is not 0 and is the current one.
    static bool isCurrentAnalysisStamp(uint16_t stamp);
    static void setNextAnalysisStamp(uint16_t stamp);
    static void setModuleCount(int32_t count);
    static int32_t getModuleCount();
    static int32_t getBlockValue();
    // Current stamp = next stamp; current stamp = 0.
    static void activatePendingAnalysisStamp();
    static void clearAnalysisStamp();

private:
    // A countdown in 10 ms counts.
    struct Countdown
    {
        bool running = false;
        uint32_t remaining = 0;
        void start(uint32_t counts)
        {
            running = true;
            remaining = counts;
        }
        void cancel()
        {
            running = false;
            remaining = 0;
        }
        // One tick; true when it expires now.
        bool tick();
    };

    void handleCommand(TotabSignal* signal);
    // "ACT:MAIN?": the number of the list that the main-list selector stands for.
    void answerMainList(TotabSignal* signal);
    void handleEvent(EventSignal* signal);
    void handleRegistration(RunTimerRegisterSignal* signal);
    void tick();
    void startTimeout();
    void stopTimeout();
    void notifyTimeoutStopped();
    // Sends the command to the event controller for its token actions, or answers its return.
    void routeThroughEventController(TotabSignal* signal);

    void updateStatistics(bool forced);
    void restartStatistics();
    void writeStatistics();

    RunTimerState* runTimer;
    bool nvAllocated = false;
    Statistics statistics{};
    uint32_t analysisCountBase = 0;
    uint32_t lastSeenAnalysisCount = 0;
    uint32_t tickCounter = 0;
    IntervalTimer* timer = nullptr;
    std::unique_ptr<DiagBuffer> statisticsDiary;
    std::vector<int32_t> timeoutStartList;
    std::vector<int32_t> timeoutStopList;
    uint32_t timeoutTime = 0;
    Countdown timeout;
    Countdown switchOn;
    int64_t switchOnTime = 0;
    Countdown abortEndDelay;
    Countdown watchdog;
    Countdown resetDelay;
    int32_t eventControllerPid = 0;
    TokenSenderQueue tokenSenders;
};
