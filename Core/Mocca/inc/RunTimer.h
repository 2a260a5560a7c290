#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "AppTInt.h"
#include "FixedPoint.h"
#include "TokenSenderQueue.h"

class ClockASPSignal;
class CreateAnalysisStampSignal;
class DiagBuffer;
class EventSignal;
class InitSignal;
class DeInitSignal;
class MoccaAbortSignal;
class RemoteStartSignal;
class RunTimerRegisterSignal;
class RunTimerRunStartSignal;
class RunTimerStopRunSignal;
class SetAnalysisStampSignal;
class StumblingGoalSig;
class SyncSignal;
class TotabSignal;

// What the Mocca process asks of the block's run timer for its statistics.
class RunTimerState
{
public:
    virtual bool analysisIsActive() const = 0;
    virtual bool runIsActive() const = 0;
    virtual uint32_t getAnalysesStarted() const = 0;

protected:
    ~RunTimerState() = default;
};

// The time axis of the block's analyses: a 4 ms periodic process that counts analysis, run and
// post-run time in 10 ms counts, starts and stops them for a named reason, notifies the registered
// processes, keeps the batch, analysis and run ids and the analysis stamp (saved in "AnaStamps"), and
// owns the run commands. One per block.
//
// Its state changes on its own thread; the static accessors run on any thread and read atomic words of
// the calling block's instance, found in a locked block map.
class RunTimer : public AppTInt, public RunTimerState
{
public:
    static constexpr uint32_t PERIOD_MS = 4;
    // The greatest multiple of 100 below 2^32 (-96 read as signed): the stop time that cancels, the time of
    // HOME values and the answer for no further point. Compared as unsigned.
    static constexpr uint32_t INFINITE = 4294967200u;

    explicit RunTimer(bool moduleLike);
    ~RunTimer() override;

    void sigHandler(SigBase* signal) override;
    void tick() override;
    void DefaultInitHandler(InitSignal* signal) override;

    bool analysisIsActive() const override { return analysisActive; }
    // Nothing is counted while no analysis, run or post-run is active.
    bool resting() const override { return !analysisActive && !runActive && !postRunActive; }
    bool runIsActive() const override { return runActive; }
    uint32_t getAnalysesStarted() const override { return analysesStarted; }

    // Run time of the calling block's run timer in ms (0 without one, and when no run is active).
    static uint32_t getRunTimeMs();
    static double getRunTimeSec();
    // Analysis active / run active of the calling block's run timer; false without one.
    static bool isRunActive();
    static bool isRunTimeActive();

    // Minutes with two decimals as 10 ms counts (0.01 min = 60 counts).
    static int32_t minutesToCounts(const FixedPoint& minutes);
    // Counts as minutes rounded to 0.01 min, the count read as unsigned.
    static FixedPoint countsToMinutes(uint32_t counts);
    // Counts as minutes rounded to 0.01 min with the count's sign.
    static FixedPoint signedCountsToMinutes(int32_t counts);
    // The stamp after stamp: 1 to 4094, 4094 followed by 1.
    static uint16_t nextStamp(uint16_t stamp);

    // Tells the block's raw-data manager (its pid) a new head start in minutes; the raw data installs
    // it before main, and the run timer calls it on its own thread.
    using HeadStartSink = void (*)(int32_t rawDataManager, const FixedPoint& minutes);
    static void SetHeadStartSink(HeadStartSink sink);
    // The delay stamps of the remote start lines around a run start: stop stamp 0 as the run starts,
    // stop stamp 1 once it is announced, then the stamps are made relative to the remote start. The
    // remote lines install it before main; the run timer calls it on its own thread.
    struct RunStartStamps
    {
        void (*recordStop)(int32_t index);
        void (*rebase)();
    };
    static void SetRunStartStamps(const RunStartStamps* stamps);

    uint32_t getRunTime() const { return runTime; }
    uint32_t getAnalysisTime() const { return analysisTime; }
    bool isPostRunActive() const { return postRunActive; }
    uint16_t getCurrentStamp() const { return currentStamp; }

private:
    void handleEvent(EventSignal* signal);
    void handleRegistration(RunTimerRegisterSignal* signal);
    void handleClock(ClockASPSignal* signal);
    void handleAbort(MoccaAbortSignal* signal);
    void handleRemoteStart(RemoteStartSignal* signal);
    void handleCreateStamp(CreateAnalysisStampSignal* signal);
    void handleSetStamp(SetAnalysisStampSignal* signal);
    void handleStopRun(RunTimerStopRunSignal* signal);
    void handleAcknowledge(RunTimerRunStartSignal* signal);
    // A new run-time goal replaces the held one; INFINITE only withdraws it.
    void handleGoal(StumblingGoalSig* signal);
    // The held goal goes back to its sender once the run count has reached it.
    void returnReachedGoal();
    void handleCommand(TotabSignal* signal);
    void handleReturnedCommand(TotabSignal* signal);
    // Queues the sender and sends the command on to the event controller.
    void forwardToEventController(TotabSignal* signal);
    // The head-start waiter's sync, sent and forgotten.
    void completeHeadStartWaiter();

    void startAnalysis();
    void stopAnalysis();
    void startRun(int32_t mode, const char* reason);
    void stopRun(int32_t mode, const char* reason);
    void startPostRun(int32_t mode);
    void stopPostRun(int32_t mode, bool quiet);

    void createStamp();
    void setStamp(uint16_t stamp);
    void publishNextStamp();
    void saveStamps();
    void readStamps();
    static int32_t advanceId(int32_t id);

    // A notification of class T stamped now with the ids (run kinds with the run id and counter).
    template <class T, class... Extra>
    T* makeNotification(bool runKind, Extra... extra) const;
    // One notification of class T per pid of the list.
    template <class T>
    void notify(const std::vector<int32_t>& pids, bool runKind);
    void timerDiaryEntry(int32_t startStop, const char* timer, int32_t mode);
    void logReason(const char* reason);

    bool aborted = false;
    int32_t eventControllerPid = 0;
    // "RawDataManagerProcess" of the block; -1 when it has none.
    int32_t rawDataManagerPid = -1;
    int32_t handshakePid = 0;
    TokenSenderQueue tokenSenders;

    int32_t batchId = 0;
    int32_t analysisId = 0;
    int32_t runId = 0;
    int32_t batchCounter = 0;
    int32_t analysisCounter = 0;
    int32_t runCounter = 0;
    uint16_t lastStamp = 0;
    std::atomic<uint16_t> currentStamp{0};

    uint32_t tickAccumulator = 0;
    std::atomic<uint32_t> analysesStarted{0};
    std::atomic<bool> analysisActive{false};
    std::atomic<bool> runActive{false};
    std::atomic<bool> postRunActive{false};
    std::atomic<uint32_t> analysisTime{0};
    std::atomic<uint32_t> runTime{0};
    uint32_t stopTime = 0;
    uint32_t postTime = 0;
    uint32_t postRemaining = 0;

    std::vector<int32_t> analysisStartList;
    std::vector<int32_t> analysisStopList;
    std::vector<int32_t> runStartAckList;
    std::vector<int32_t> runStartList;
    std::vector<int32_t> runStopList;
    std::vector<int32_t> postRunStartList;
    std::vector<int32_t> postRunStopList;
    std::vector<int32_t> stopTimeListeners;
    std::set<int32_t> pendingAcknowledges;

    bool stampsAllocated = false;
    uint32_t analysisStartMs = 0;
    uint32_t analysisEndMs = 0;
    uint32_t runStartMs = 0;
    uint32_t runStopMs = 0;
    int64_t runStartTime = 0;
    int64_t runStopTime = 0;
    int32_t startMode = 1;
    int32_t endMode = 0;
    std::unique_ptr<DiagBuffer> runDiary;
    std::unique_ptr<DiagBuffer> timerDiary;
    bool remoteStartEnabled = false;
    SyncSignal* headStartWaiter = nullptr;
    StumblingGoalSig* goal = nullptr;
    int32_t headStartTime = 0;
    int32_t headStartCounter = 0;
    bool ignoreStopTime = false;
    bool stopTimePassedWhileIgnored = false;
};
