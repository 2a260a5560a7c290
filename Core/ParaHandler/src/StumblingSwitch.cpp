/*
 * Passes the goal time of a pending block request to the source in charge, either the run timer or
 * the sender of the last volume signal, and returns the request with the time reached once a goal
 * signal comes back. goalSource and volumePid pick the source; when it changes, the pending goal
 * moves with it. Run start and stop signals go on to the time table. Init phase 1 must have
 * fetched the pids before signals are sent to them.
 */
#include "StumblingSwitch.h"

#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "StumblingSignals.h"
#include "TimePatternSig.h"

StumblingSwitch::StumblingSwitch() : AppProcess("StumblingSwitch", 25, 8000, 1) {}

// Ends the process while the members still exist; they are destroyed only after this body.
StumblingSwitch::~StumblingSwitch() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

void StumblingSwitch::sigHandler(SigBase* signal)
{
    if (auto* block = signalCast<StumblingBlockSig>(signal))
        blockRequested(block);
    else if (auto* goal = signalCast<StumblingGoalSig>(signal))
        goalReached(goal);
    else if (auto* volume = signalCast<StumblingVolumeSig>(signal))
        sourceSwitched(volume);
    else if (signalCast<RunTimerRunStartSignal>(signal) != nullptr ||
             signalCast<RunTimerRunStopSignal>(signal) != nullptr)
        OSUtil::Send(signal, timeTablePid);
    else
        handleSystemSignal(signal);
}

void StumblingSwitch::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        runTimerPid = signal->getPid("RunTimer", true);
        timeTablePid = signal->getPid("TimeTable", true);
        auto* registration = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true);
        registration->setNoAcknowledge();
        OSUtil::Send(registration, runTimerPid);
    }
    else if (signal->getPhase() == 2)
    {
        modeDiag = std::make_unique<DiagBuffer>("STGH", "%d");
        goalDiag = std::make_unique<DiagBuffer>("STBH", "%d, %d, %d");
    }
    AppProcess::DefaultInitHandler(signal);
}

void StumblingSwitch::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The buffers go here, so each use elsewhere tests them first.
    if (signal->getPhase() == 5)
    {
        modeDiag.reset();
        goalDiag.reset();
    }
    else if (signal->getPhase() == 6)
        pendingBlock.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

void StumblingSwitch::blockRequested(StumblingBlockSig* block)
{
    pendingBlock.reset(block);
    sendPendingGoal(goalSource == StumblingVolumeSig::MODE_VOLUME && volumePid != -1 ? volumePid : runTimerPid);
    if (goalDiag)
        goalDiag->enter(nullptr, 0, goalSource, static_cast<int>(block->getTime()));
}

void StumblingSwitch::goalReached(StumblingGoalSig* goal)
{
    const uint32_t reached = goal->getTime();
    goal->free();
    if (goalDiag)
        goalDiag->enter(nullptr, 1, goalSource, static_cast<int>(reached));
    if (!pendingBlock)
        return;
    pendingBlock->setTime(reached);
    // release gives up ownership, because the signal now goes back to its sender.
    pendingBlock.release()->ReturnToSender();
}

void StumblingSwitch::sourceSwitched(StumblingVolumeSig* volume)
{
    goalSource = volume->getMode();
    if (goalSource == StumblingVolumeSig::MODE_VOLUME)
    {
        volumePid = volume->getSender();
        // The source that loses its role gets the goal INFINITE before the pending one goes to the
        // new source, so the old block time no longer stands there.
        OSUtil::Send(new StumblingGoalSig(TimePatternSig::INFINITE), runTimerPid);
        sendPendingGoal(volumePid);
    }
    else
    {
        if (volumePid != -1)
            OSUtil::Send(new StumblingGoalSig(TimePatternSig::INFINITE), volumePid);
        volumePid = -1;
        sendPendingGoal(runTimerPid);
    }
    if (modeDiag)
        modeDiag->enter(nullptr, goalSource);
    volume->free();
}

void StumblingSwitch::sendPendingGoal(int32_t pid)
{
    if (pendingBlock)
        OSUtil::Send(new StumblingGoalSig(pendingBlock->getTime()), pid);
}
