/*
 * Keeps the raw data clock in one run record, whose ticks move by the advance that data, stamp,
 * channel and tick signals bring. A signal that needs a time gets a copy of the record after its
 * own advance is added and then goes on to its destination, so stamps follow the order of
 * handling. Run timer notifications open and close analyses and runs in the same record and cause
 * start/stop signals to the manager, and for runs to the registered receivers too. The periodic
 * tick sends the record with the current time to the manager.
 */
#include "OSUtil.h"
#include "RawDataTimerProcess.h"

#include "AcquisitionChannelSignal.h"
#include "EventSignal.h"
#include "OSUtilSignal.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "RawDataDataSignal.h"
#include "RawDataEndSignal.h"
#include "RawDataSimulSignal.h"
#include "RawDataStartStopSignal.h"
#include "RawDataTickOffsetSignal.h"
#include "RawDataTickSignal.h"
#include "RawDataTimeStampSignal.h"
#include "RawDataTimerRegistrationSignal.h"
#include "RawDataTimerTickSignal.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int32_t EVENT_TYPE = 'V';

void raiseEvent(int32_t number)
{
    (void)EventSignal::sendEvent(EVENT_TYPE, number, 0, 0, 0, false);
}

// Ends a notification the one way it ends, whatever the handling did.
struct Finalizer
{
    RunTimerNotificationSignal& notification;
    ~Finalizer() { notification.Finalize(); }
};
}  // namespace

RawDataTimerProcess::RawDataTimerProcess() : AppTInt("RawDataTimerProcess", PERIOD_MS, STACK_SIZE, 0) {}

RawDataTimerProcess::~RawDataTimerProcess()
{
    // The handlers touch the members: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

int RawDataTimerProcess::route(SigBase* signal)
{
    if (signalCast<AcquisitionChannelSignal>(signal) != nullptr)
        return dispatchSignal(signal);
    return AppTInt::route(signal);
}

void RawDataTimerProcess::sigHandler(SigBase* signal)
{
    if (auto* data = signalCast<RawDataDataSignal>(signal))
        HandleData(data);
    else if (auto* stamp = signalCast<RawDataTimeStampSignal>(signal))
        HandleTimeStamp(stamp);
    else if (auto* channel = signalCast<AcquisitionChannelSignal>(signal))
        HandleChannel(channel);
    else if (auto* step = signalCast<RawDataTickSignal>(signal))
    {
        // The handle disposes of the signal when the branch ends; signals that travel on are
        // released from theirs first.
        SignalHandle<RawDataTickSignal> held(step);
        Advance(step->GetTick());
    }
    else if (auto* analysisStart = signalCast<RunTimerAnalysisStartSignal>(signal))
    {
        // Finalizes after the handler returns, including the early return when an analysis is
        // already active.
        Finalizer end{*analysisStart};
        AnalysisStart(*analysisStart);
    }
    else if (auto* runStart = signalCast<RunTimerRunStartSignal>(signal))
    {
        Finalizer end{*runStart};
        RunStart(*runStart);
    }
    else if (auto* runStop = signalCast<RunTimerRunStopSignal>(signal))
    {
        Finalizer end{*runStop};
        RunStop(*runStop);
    }
    else if (auto* analysisStop = signalCast<RunTimerAnalysisStopSignal>(signal))
    {
        Finalizer end{*analysisStop};
        AnalysisStop(*analysisStop);
    }
    else if (auto* simulation = signalCast<RawDataSimulSignal>(signal))
        HandleSimulation(simulation);
    else if (auto* end = signalCast<RawDataEndSignal>(signal))
        end->Send(end->GetForwardPid());
    else if (auto* registration = signalCast<RawDataTimerRegistrationSignal>(signal))
        HandleRegistration(registration);
    else if (auto* offset = signalCast<RawDataTickOffsetSignal>(signal))
    {
        SignalHandle<RawDataTickOffsetSignal> held(offset);
        tickOffset = offset->GetOffset();
    }
    else
        AppTInt::sigHandler(signal);
}

void RawDataTimerProcess::DefaultInitHandler(InitSignal* signal)
{
    // Resolved before phase 2 registers with the run timer, since the notifications that follow
    // cause signals to manager.
    if (signal->getPhase() == 1)
        manager = signal->getPid("RawDataManagerProcess");
    else if (signal->getPhase() == 2)
    {
        // A core without run timer has no runs: the clock and the stamps work without it.
        const int32_t runTimer = signal->getPid("RunTimer", true);
        if (runTimer != -1)
        {
            OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, true), runTimer);
            OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true), runTimer);
        }
    }
    AppTInt::DefaultInitHandler(signal);
}

void RawDataTimerProcess::tick()
{
    ++runRecord.tickCount;
    uint32_t subSecond = 0;
    runRecord.timeSeconds = static_cast<int32_t>(OSUtil::GetTime(&subSecond));
    // Held at 65535 rather than wrapped: 70000 would otherwise become 4464.
    runRecord.timeMilliseconds = static_cast<uint16_t>(std::min<uint32_t>(subSecond, UINT16_MAX));
    auto* signal = new RawDataTimerTickSignal();
    // A copy, so the receiver keeps this moment while the record moves on.
    signal->SetTimeStamp(std::make_unique<RawDataRunRecord>(runRecord));
    signal->Send(manager);
}

// Moves the analysis, run and total counters together, whether or not a run is active.
void RawDataTimerProcess::Advance(int64_t ticks)
{
    if (ticks != 0)
    {
        runRecord.analysisTicks += ticks;
        runRecord.SetRunTicks(runRecord.GetRunTicks() + ticks);
        runRecord.SetTicks(runRecord.GetTicks() + ticks);
    }
    // Sends the signal owed by a run that began below zero, once. From -500, three steps of 200
    // give -300, -100 and 100, and the third one sends it. The test also runs for a step of 0.
    if (startPending && runRecord.GetRunTicks() >= 0)
    {
        startPending = false;
        SendStartStop(manager, 0, 0);
    }
}

void RawDataTimerProcess::SendStartStop(int32_t pid, int32_t seconds, uint16_t milliseconds)
{
    // Both parts zero mean that no time was given, so the current one is used; 0 seconds with 5
    // milliseconds is taken as given.
    if (seconds == 0 && milliseconds == 0)
    {
        uint32_t subSecond = 0;
        seconds = static_cast<int32_t>(OSUtil::GetTime(&subSecond));
        milliseconds = static_cast<uint16_t>(std::min<uint32_t>(subSecond, UINT16_MAX));
    }
    runRecord.timeSeconds = seconds;
    runRecord.timeMilliseconds = milliseconds;
    auto* signal = new RawDataStartStopSignal();
    signal->SetTimeStamp(std::make_unique<RawDataRunRecord>(runRecord));
    signal->Send(pid);
}

void RawDataTimerProcess::SendStartStopToAll(const std::set<int32_t>& receivers)
{
    // Each call reads the clock again, so receivers can get a time that differs from the one sent
    // to the manager.
    for (int32_t pid : receivers)
        SendStartStop(pid, 0, 0);
}

void RawDataTimerProcess::HandleData(RawDataDataSignal* signal)
{
    SignalHandle<RawDataDataSignal> held(signal);
    // Advancing first makes the stamp include the ticks that this signal brings.
    Advance(signal->GetAdvance());
    signal->AttachTimeStampToAll(runRecord);
    // The handle lets go here because the signal now belongs to its next receiver.
    held.release()->SendToForward();
}

// An acquisition channel's signal: the trigger channel's control word moves the clock; the stamp goes
// with the signal to the channel's destination, which hands the signal back to its pool.
void RawDataTimerProcess::HandleChannel(AcquisitionChannelSignal* signal)
{
    Advance(signal->GetFlagWord());
    // Each signal gets its own copy, so later advances leave stamps already sent unchanged.
    signal->SetTimeStamp(std::make_shared<const RawDataTimeStamp>(static_cast<const RawDataTimeStamp&>(runRecord)));
    signal->Send(signal->GetForwardPid());
}

void RawDataTimerProcess::HandleTimeStamp(RawDataTimeStampSignal* signal)
{
    SignalHandle<RawDataTimeStampSignal> held(signal);
    Advance(signal->GetAdvance());
    // A plain stamp: the run record's own fields stay with the timer.
    auto stamp = std::make_unique<RawDataTimeStamp>(static_cast<const RawDataTimeStamp&>(runRecord));
    signal->SetTimeStamp(std::move(stamp));
    held.release()->SendToForward();
}

void RawDataTimerProcess::AnalysisStart(const RunTimerNotificationSignal& notification)
{
    // A repeated start is ignored, so it can't reset the ticks of the analysis in progress.
    if (runRecord.analysisActive)
        return;
    runRecord.batchId = notification.getBatchId();
    runRecord.analysisWord = notification.getAnalysisCount();
    runRecord.analysisId = notification.getAnalysisId();
    // Only the analysis counter restarts; the run and total ticks carry on.
    runRecord.analysisTicks = 0;
    runRecord.analysisActive = true;
    SendStartStop(manager, notification.getSeconds(), static_cast<uint16_t>(notification.getThousandths()));
}

void RawDataTimerProcess::AnalysisStop(const RunTimerNotificationSignal& notification)
{
    if (!runRecord.analysisActive)
        return;
    // The ids stay in the record after the stop; only the active flag changes.
    runRecord.analysisActive = false;
    SendStartStop(manager, notification.getSeconds(), static_cast<uint16_t>(notification.getThousandths()));
}

void RawDataTimerProcess::RunStart(const RunTimerNotificationSignal& notification)
{
    if (runRecord.runActive)
        return;
    // A waiting request turns this run into a simulation; the request itself is kept until the run
    // stops.
    if (simulationRequest)
    {
        raiseEvent(EVENT_SIMULATION_STARTED);
        runRecord.SetSimulation(true);
    }
    runRecord.secondId = notification.getRunCount();
    runRecord.SetRunTicks(tickOffset);
    runRecord.SetRunId(static_cast<uint32_t>(notification.getRunId()));
    runRecord.runActive = true;
    // With a negative offset the run starts before its zero point, and Advance sends a further
    // start/stop signal to the manager when run ticks reach 0. An offset of 0 or more owes none.
    startPending = tickOffset < 0;
    SendStartStop(manager, notification.getSeconds(), static_cast<uint16_t>(notification.getThousandths()));
    SendStartStopToAll(startReceivers);
}

void RawDataTimerProcess::RunStop(const RunTimerNotificationSignal& notification)
{
    // Cleared even when no run is active, so a run stopped before its zero point sends no late
    // start.
    startPending = false;
    if (!runRecord.runActive)
        return;
    runRecord.runActive = false;
    SendStartStop(manager, notification.getSeconds(), static_cast<uint16_t>(notification.getThousandths()));
    SendStartStopToAll(stopReceivers);
    // Comes after the stop signals, which must still carry the id of the run. When run 12 stops,
    // later stamps have run id 0 and last ended run 12, which the sources use to end it.
    runRecord.SetLastEndedRun(runRecord.GetRunId());
    runRecord.SetRunId(0);
    if (runRecord.IsSimulation())
    {
        runRecord.SetSimulation(false);
        // An off signal during the run has already dropped the request and raised the event, so
        // there is nothing left to return.
        if (simulationRequest)
        {
            raiseEvent(EVENT_SIMULATION_ENDED);
            simulationRequest.release()->ReturnToSender();
        }
    }
}

void RawDataTimerProcess::HandleSimulation(RawDataSimulSignal* signal)
{
    SignalHandle<RawDataSimulSignal> held(signal);
    if (signal->IsOn())
    {
        raiseEvent(EVENT_SIMULATION_REQUESTED);
        // The request goes back to its sender only when a simulated run stops; until then this
        // handle keeps it.
        simulationRequest = std::move(held);
        return;
    }
    raiseEvent(EVENT_SIMULATION_ENDED);
    // Drops a waiting request without returning it. A run already marked as simulation stays so
    // until it stops.
    simulationRequest.reset();
}

void RawDataTimerProcess::HandleRegistration(RawDataTimerRegistrationSignal* signal)
{
    SignalHandle<RawDataTimerRegistrationSignal> held(signal);
    const int32_t sender = signal->getSender();
    // Word 0 registers for run starts, 1 for run stops and any other value for both. The receivers
    // are sets, so registering twice still gives one signal.
    if (signal->GetWord() != 1)
        startReceivers.insert(sender);
    if (signal->GetWord() != 0)
        stopReceivers.insert(sender);
}
