/*
 * Runs composite actions in a process and collects the dependants that come back. A new composite
 * gets an entry at the front of the list and is started; a returning dependant finds that entry
 * through its parent pointer, is handed to the composite, and dependantReturned is called for the
 * entry. During an abort new composites are refused unless they run atomically, and AbortDone is
 * held until no entry marked for abort is left.
 */
#include "OpSeqDeviceComposite.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "OpSeqActionComposite.h"
#include "Trace.h"

namespace
{
TraceScope deviceCompositeScope("OpSeqDeviceComposite");

bool isAtomicRunning(OpSeqAction* action)
{
    return action->getCookie().getMode() == OpSeqCookie::MODE_ATOMIC_RUNNING;
}
}  // namespace

OpSeqDeviceComposite::OpSeqDeviceComposite(const char* name) : AppProcess(name, PRIORITY, STACK_SIZE, 1) {}

OpSeqDeviceComposite::~OpSeqDeviceComposite() = default;

void OpSeqDeviceComposite::sigHandler(SigBase* signal)
{
    if (auto* action = signalCast<OpSeqAction>(signal))
        sigHandler(action);
    else
        handleSystemSignal(signal);
}

void OpSeqDeviceComposite::sigHandler(OpSeqAction* action)
{
    TraceFlowGuard flow(deviceCompositeScope);
    TRACE_STREAM(deviceCompositeScope, 1,
                 "OpSeqDeviceComposite::sigHandler(OpSeqAction " << static_cast<const void*>(action) << ")");
    auto* composite = signalCast<OpSeqActionComposite>(action);
    // takeJustExecuted tells a new request from a composite that returns as a dependant of another
    // one; the latter goes on to the lookup below.
    if (composite != nullptr && composite->takeJustExecuted())
    {
        if (aborting && !isAtomicRunning(composite))
        {
            composite->finish(OpSeqAction::RE_ABORTED);
            return;
        }
        entries.push_front({composite, 0, false});
        if (composite->getCookie().getMode() == OpSeqCookie::MODE_ATOMIC)
            composite->setAtomicRunning();
        // The entry stays put in the list while its composite runs; references to it stay valid.
        startComposite(entries.front());
        traceDumpStorage();
        return;
    }
    CompositeEntry* entry = nullptr;
    if (!findEntry(action, entry))
    {
        PANIC("OpSeqDeviceComposite::sigHandler(OpSeqAction*)");
        // Nothing waits for a dependant whose composite is not here.
        action->free();
        return;
    }
    entry->composite->returnDependant(action);
    dependantReturned(*entry);
    // The entry may have left the list through returnComposite by now, so it is not used from here
    // on. The held AbortDone goes out once no marked composite is left.
    if (heldAbortDone != nullptr && !isAbortPending())
    {
        AbortDone* done = heldAbortDone;
        heldAbortDone = nullptr;
        done->Finalize();
    }
    traceDumpStorage();
}

bool OpSeqDeviceComposite::findEntry(OpSeqAction* dependant, CompositeEntry*& entry)
{
    for (CompositeEntry& candidate : entries)
        if (static_cast<void*>(candidate.composite) == dependant->getParent())
        {
            entry = &candidate;
            return true;
        }
    return false;
}

bool OpSeqDeviceComposite::isAbortPending()
{
    for (const CompositeEntry& entry : entries)
        if (entry.abortRequested)
            return true;
    return false;
}

void OpSeqDeviceComposite::traceDumpStorage()
{
    TraceFlowGuard flow(deviceCompositeScope);
    TRACE_STREAM(deviceCompositeScope, 2, "OpSeqDeviceComposite::traceDumpStorage():");
    int32_t position = 0;
    for (const CompositeEntry& entry : entries)
    {
        TRACE_STREAM(deviceCompositeScope, 2,
                     position << ": " << entry.composite->getNumDependants() << " Actions, Counter: " << entry.counter);
        ++position;
    }
}

// The composite pointer is saved first because removing the entry destroys it. The entry is
// matched by its address, and the composite goes back only after it has left the list.
void OpSeqDeviceComposite::returnComposite(CompositeEntry& entry)
{
    OpSeqActionComposite* composite = entry.composite;
    entries.remove_if([&](const CompositeEntry& candidate) { return &candidate == &entry; });
    composite->returnToRequester();
}

void OpSeqDeviceComposite::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
    {
        aborting = true;
        signal->Finalize();
        // Composites already running atomically are not marked and so do not hold back AbortDone.
        for (CompositeEntry& entry : entries)
            if (!isAtomicRunning(entry.composite))
                entry.abortRequested = true;
    }
    else if (auto* done = signalCast<AbortDone>(signal))
    {
        aborting = false;
        // New composites are accepted again from here on, even while the signal itself is held for
        // entries that are still winding down.
        if (isAbortPending())
            heldAbortDone = done;
        else
            done->Finalize();
    }
    else if (signalCast<AbortEnd>(signal) != nullptr)
    {
        signal->Finalize();
    }
}
