/*
 * Holds wait actions until their time has run out and then finishes them as done. Arriving actions
 * go into the wait list, tick takes out those that are due, and an abort takes out those that may
 * be interrupted. The aborting flag links the two paths: while it is set, newly arriving actions
 * are refused as well. The device's lifetime also brackets that of the trace process its deferred
 * lines go to.
 */
#include "OpSeqDeviceWait.h"

#include "AbortSignal.h"
#include "OpSeqBlockInstance.h"
#include "OpSeqActionWait.h"
#include "OpSeqTraceProcess.h"
#include "OpSeqTraceSig.h"
#include "TimeOverSignal.h"

namespace
{
OpSeqBlockInstance<OpSeqDeviceWait>& waitDevices()
{
    static OpSeqBlockInstance<OpSeqDeviceWait> table;
    return table;
}

// A deferred line about the action, sent at once.
void traceAbout(const char* text, OpSeqAction* action)
{
    // Built unsent, since attachAction adds a copy of the action first and then sends the line.
    auto* line = new OpSeqTraceSig(OpSeqDeviceWait::TRACE_LEVEL, text, false);
    line->attachAction(action, true);
}
}  // namespace

OpSeqDeviceWait::OpSeqDeviceWait() : AppTInt("OpSeqDeviceWait", PERIOD_MS, STACK_SIZE, 1)
{
    OpSeqTraceProcess::instance();
}

OpSeqDeviceWait::~OpSeqDeviceWait()
{
    OpSeqTraceProcess::destroyInstance();
}

OpSeqDeviceWait* OpSeqDeviceWait::instance()
{
    return waitDevices().get();
}

void OpSeqDeviceWait::destroyInstance()
{
    // Terminated from the calling process: the device's own loop cannot wait for itself.
    if (OpSeqDeviceWait* device = waitDevices().take())
    {
        device->terminate();
        delete device;
    }
}

void OpSeqDeviceWait::sigHandler(SigBase* signal)
{
    if (auto* action = signalCast<OpSeqActionWait>(signal))
        sigHandler(action);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal); expiry != nullptr && testTime)
        sigHandler(expiry);
    else
        AppTInt::sigHandler(signal);
}

void OpSeqDeviceWait::sigHandler(OpSeqActionWait* action)
{
    traceAbout("OpSeqDeviceWait::sigHandler(OpSeqDeviceWait* ", action);
    // An action in plain MODE_ATOMIC is refused too: only one already running atomically may still
    // start its wait during an abort.
    if (aborting && action->getCookie().getMode() != OpSeqCookie::MODE_ATOMIC_RUNNING)
    {
        action->finish(OpSeqAction::RE_ABORTED);
        return;
    }
    waiting.add(action);
    // From here on takeAbortable leaves the action in the list, so an abort no longer cuts its
    // wait short.
    if (action->getCookie().getMode() == OpSeqCookie::MODE_ATOMIC)
        action->setAtomicRunning();
    traceDumpStorage();
}

void OpSeqDeviceWait::sigHandler(TimeOverSignal* signal)
{
    signal->free();
    tick();
}

void OpSeqDeviceWait::tick()
{
    for (OpSeqActionWait* action : waiting.tick())
    {
        // Traced before finish, which gives the action away.
        traceAbout("OpSeqDeviceWait::intHandler(): sending ", action);
        action->finish(OpSeqAction::RA_DONE);
        traceDumpStorage();
    }
}

void OpSeqDeviceWait::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
    {
        // Set before the list is emptied, so an action handled after this is aborted on arrival
        // instead of waiting.
        aborting = true;
        signal->Finalize();
        for (OpSeqActionWait* action : waiting.takeAbortable())
            action->finish(OpSeqAction::RE_ABORTED);
    }
    else if (signalCast<AbortDone>(signal) != nullptr)
    {
        aborting = false;
        signal->Finalize();
    }
    else if (signalCast<AbortEnd>(signal) != nullptr)
    {
        signal->Finalize();
    }
}

void OpSeqDeviceWait::traceDumpStorage()
{
    // With true as last argument the line sends itself from its constructor, so no pointer is
    // kept.
    new OpSeqTraceSig(TRACE_LEVEL, "OpSeqDeviceWait::traceDumpStorage():", true);
    for (const std::string& line : waiting.dumpLines())
        new OpSeqTraceSig(TRACE_LEVEL, line, true);
}
