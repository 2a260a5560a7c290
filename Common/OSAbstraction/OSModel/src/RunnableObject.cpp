/*
 * Runs the receive loop of a process object. Signals that pass the filter are taken one at a time,
 * fast signals are handled ahead of an ordinary signal already in hand, a kill command ends the
 * loop, and other signals go to their consumer or, failing that, to the object's own sigHandler.
 * The filter is an array owned by the object, a signed count followed by class ids, and each
 * change replaces the whole array. A kill ends run() normally or as a ProcessEnd thrown out of a
 * handler, and both ways clock out the timers.
 */
#include "RunnableObject.h"

#include <algorithm>

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "ProcessEnd.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "ProcessTimers.h"
#include "ProcessWait.h"
#include "SigBase.h"
#include "SigConsumer.h"
#include "SigFast.h"
#include "SigProcessCtrl.h"
#include "SignalHandle.h"

namespace
{
const int FAST_SIGNALS_ONLY[] = {1, static_cast<int>(SigFast::CLASS_ID)};

// Slot 0 keeps the sign of count, and its absolute value says how many ids follow: count -2 with
// ids 7 and 9 gives {-2, 7, 9}. The caller must supply at least that many ids and owns the
// returned array.
int* newFilter(int count, const int* ids)
{
    // Also bounds the copy below, since setSignalFilter passes a local array of just
    // MAX_FILTER_IDS entries.
    count = std::clamp(count, -RunnableObject::MAX_FILTER_IDS, RunnableObject::MAX_FILTER_IDS);
    int size = count < 0 ? -count : count;
    int* filter = new int[size + 1];
    filter[0] = count;
    std::copy(ids, ids + size, filter + 1);
    return filter;
}
}  // namespace

RunnableObject::RunnableObject() : filter(new int[1]{0}), timerClient(nullptr) {}

RunnableObject::~RunnableObject()
{
    delete timerClient;
    delete[] filter;
}

void RunnableObject::onThreadStart() {}

void RunnableObject::onThreadEnd() {}

void RunnableObject::run()
{
    try
    {
        receiveUntilKilled();
    }
    catch (const ProcessEnd&)
    {
        // Unwound by a kill at a wait of its handler: the process still leaves its timers.
        ProcessWait::FinishWithoutKill();
        clockOut();
        throw;
    }
    clockOut();
}

void RunnableObject::receiveUntilKilled()
{
    for (;;)
    {
        // Held by the handle while the fast signals queued before it run their handlers, which may wait.
        SignalHandle<> signal(OSUtil::Receive(filter, OSUtil::RECEIVE_WAIT_FOREVER));
        if (signal == nullptr)
            continue;
        if (signalCast<SigFast>(signal.get()) != nullptr)
        {
            routeFastSignal(signal.release());
            continue;
        }
        // RECEIVE_NO_WAIT ends this loop once no fast signal is queued, so the signal in hand is
        // delayed but not blocked.
        while (SigBase* fast = OSUtil::Receive(FAST_SIGNALS_ONLY, OSUtil::RECEIVE_NO_WAIT))
            routeFastSignal(fast);
        if (auto* control = signalCast<SigProcessCtrl>(signal.get()))
        {
            // Read before reset() frees the signal that control points into.
            bool kill = control->getCommand() == SigProcessCtrl::COMMAND_KILL;
            signal.reset();
            if (kill)
            {
                ProcessWait::FinishWithoutKill();
                break;
            }
            continue;
        }
        // Ownership passes to the handler here; the handle must not free the signal as well.
        route(signal.release());
    }
}

void RunnableObject::routeFastSignal(SigBase* fastSignal)
{
    auto* container = static_cast<SigFast*>(fastSignal);
    SigBase* inner = container->takeSignal();
    if (inner != nullptr)
        inner->setSender(container->getSender());
    // Freed before the handler runs, so that a kill that unwinds the handler leaves nothing behind.
    container->free();
    if (inner != nullptr)
        route(inner);
}

// Answers 1 when the consumer took the signal, otherwise the result of dispatchSignal. A consumer
// that answers false must leave the signal alive, because it is dispatched next.
int RunnableObject::route(SigBase* signal)
{
    if (SigConsumer* consumer = signal->getConsumer())
    {
        if (consumer->consume(signal))
            return 1;
        // Not taken by its consumer: the process's own dispatch gets it, so that it is not lost.
    }
    return dispatchSignal(signal);
}

int RunnableObject::dispatchSignal(SigBase* signal)
{
    sigHandler(signal);
    return 0;
}

void RunnableObject::sigHandler(SigBase*) {}

void RunnableObject::handleSystemSignal(SigBase* signal)
{
    if (signal != nullptr)
        signal->free();
}

void RunnableObject::setSignalFilter(int count, std::initializer_list<int> classIds)
{
    // A list shorter than count is padded with zeros: count 3 with {5, 6} gives {3, 5, 6, 0}.
    int ids[MAX_FILTER_IDS] = {};
    std::copy_n(classIds.begin(), std::min<size_t>(classIds.size(), MAX_FILTER_IDS), ids);
    delete[] filter;
    filter = newFilter(count, ids);
}

void RunnableObject::setSignalFilter(const int* newFilterArray)
{
    // Built before the old array is deleted, so the argument may even be the current filter.
    int* replacement = newFilter(newFilterArray[0], newFilterArray + 1);
    delete[] filter;
    filter = replacement;
}

void RunnableObject::addSignalFilter(int classId)
{
    int count = filter[0];
    int size = count < 0 ? -count : count;
    // An empty filter stays empty, and a full one or an id already listed changes nothing.
    if (count == 0 || size >= MAX_FILTER_IDS || std::find(filter + 1, filter + 1 + size, classId) != filter + 1 + size)
        return;
    int ids[MAX_FILTER_IDS] = {};
    std::copy(filter + 1, filter + 1 + size, ids);
    ids[size] = classId;
    delete[] filter;
    // The count grows away from zero: adding 4 to {-2, 7, 9} gives {-3, 7, 9, 4}.
    filter = newFilter(count < 0 ? count - 1 : count + 1, ids);
}

// Created on first use for the pid of the calling process, then kept until the destructor.
ProcessTimers* RunnableObject::getTimerClient()
{
    if (timerClient == nullptr)
        timerClient = ProcessTimers::Make(OSUtil::GetCurrentPid());
    return timerClient;
}

void RunnableObject::clockOut()
{
    if (ProcessTimers* timers = getTimerClient())
        timers->clockOut();
}

RunnableObject* RunnableObject::ofCurrentProcess()
{
    ProcessRecord* record = ProcessTable::Current();
    if (record == nullptr)
        return nullptr;
    MutexLock guard(ProcessTable::Instance().Lock());
    // The static_cast checks nothing, so kind and isExternal() decide whether owner may be treated
    // as a RunnableObject.
    const bool isObject = record->kind == OSUtil::ProcessKind::OBJECT || record->isExternal();
    return isObject ? static_cast<RunnableObject*>(record->owner) : nullptr;
}
