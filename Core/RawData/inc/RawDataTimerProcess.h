#pragma once

#include <cstdint>
#include <set>

#include "AppTInt.h"
#include "RawDataRunRecord.h"
#include "SignalHandle.h"

class AcquisitionChannelSignal;
class RawDataDataSignal;
class RawDataSimulSignal;
class RawDataTimerRegistrationSignal;
class RawDataTimeStampSignal;
class RunTimerNotificationSignal;

// The raw-data clock of a block, the process "RawDataTimerProcess": sources send their points and
// clock steps through it; it stamps every point with the current state of its run record, turns the
// run timer's run and analysis notifications into start/stop signals for the manager and the
// registered sources, and ticks the manager every 100 ms while it is started. It is not a member of
// the abort group.
//
// The handlers and the tick run on its own thread; Start, Stop and terminate are called by the group
// that owns it.
class RawDataTimerProcess : public AppTInt
{
public:
    static constexpr uint32_t PERIOD_MS = 100;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Events of type 'V': a simulated run was requested, has started, was withdrawn or has ended.
    static constexpr int32_t EVENT_SIMULATION_REQUESTED = 7210;
    static constexpr int32_t EVENT_SIMULATION_STARTED = 7211;
    static constexpr int32_t EVENT_SIMULATION_ENDED = 7212;

    RawDataTimerProcess();
    ~RawDataTimerProcess() override;

    // An acquisition channel's signal is the timer's to stamp and forward, whichever consumer a client of
    // the channel named for it at its destination.
    int route(SigBase* signal) override;
    void sigHandler(SigBase* signal) override;
    // Phase 1: the manager's pid; phase 2: the registrations with "RunTimer".
    void DefaultInitHandler(InitSignal* signal) override;
    // A RawDataTimerTickSignal with a copy of the run record to the manager.
    void tick() override;

private:
    // Moves the clock by ticks; a head start that reaches run tick 0 tells the manager.
    void Advance(int64_t ticks);
    // A start/stop signal with a copy of the run record, at the given time (0 and 0: now).
    void SendStartStop(int32_t pid, int32_t seconds, uint16_t milliseconds);
    void SendStartStopToAll(const std::set<int32_t>& receivers);
    void HandleData(RawDataDataSignal* signal);
    void HandleTimeStamp(RawDataTimeStampSignal* signal);
    void HandleChannel(AcquisitionChannelSignal* signal);
    void AnalysisStart(const RunTimerNotificationSignal& notification);
    void AnalysisStop(const RunTimerNotificationSignal& notification);
    void RunStart(const RunTimerNotificationSignal& notification);
    void RunStop(const RunTimerNotificationSignal& notification);
    void HandleSimulation(RawDataSimulSignal* signal);
    void HandleRegistration(RawDataTimerRegistrationSignal* signal);

    int32_t manager = 0;
    RawDataRunRecord runRecord;
    SignalHandle<RawDataSimulSignal> simulationRequest;
    std::set<int32_t> startReceivers;
    std::set<int32_t> stopReceivers;
    int64_t tickOffset = 0;
    bool startPending = false;
};
