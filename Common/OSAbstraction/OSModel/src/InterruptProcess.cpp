/*
 * Runs the object's handler that fits the reason for the current call: period, fast semaphore or
 * signal. Process control signals are consumed here, and a kill among them ends the object through
 * its hooks; other signals go to onSignal.
 */
#include "InterruptProcess.h"

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "ProcessWait.h"
#include "SigBase.h"
#include "SigProcessCtrl.h"

// The receiver owns the signal: an override has to free it or pass it on, since dispatch does not
// touch it afterwards.
void InterruptProcess::onSignal(SigBase* signal)
{
    signal->free();
}

uint64_t InterruptProcess::quietPeriods(uint64_t)
{
    return 0;
}

void InterruptProcess::wakeProcess(int32_t pid)
{
    // The kept record stays valid without the table lock.
    if (ProcessTable::RecordPtr record = ProcessTable::Instance().Find(pid))
        record->wakeInterrupt();
}

void InterruptProcess::dispatch()
{
    switch (OSUtil::GetCurrentCallMode())
    {
    case OSUtil::CallMode::PERIOD:
        onPeriod();
        break;
    case OSUtil::CallMode::FAST_SEM:
        onFastSem();
        break;
    case OSUtil::CallMode::SIGNAL:
    {
        SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER);
        if (signal == nullptr)
            return;
        auto* control = signalCast<SigProcessCtrl>(signal);
        if (control == nullptr)
        {
            onSignal(signal);
            return;
        }
        // The command is read out first, because the signal is gone after the free below.
        bool kill = control->getCommand() == SigProcessCtrl::COMMAND_KILL;
        // Freed before the object's own code runs, so that a kill that unwinds it leaves nothing behind.
        control->free();
        if (kill)
        {
            ProcessWait::FinishWithoutKill();
            // Both hooks run on this process's own thread, before running is cleared.
            onThreadEnd();
            onStop();
            running = false;
        }
        break;
    }
    default:
        break;
    }
}
