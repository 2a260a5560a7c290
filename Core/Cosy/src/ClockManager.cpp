/*
 * Process that owns the clocks of a block and works through signals. Senders ask it to start, set,
 * stop or read a clock, or to hang an action on one; timer signals then make the clocks count and
 * fire. The constructor enters the process in a table by block, where getClockManagerPid finds it.
 * That table is shared between blocks and needs its lock, while the handlers use the clocks map
 * without one.
 */
#include "ClockManager.h"

#include "AbortSignal.h"
#include "Action.h"
#include "BlockMap/BlockMap.h"
#include "ClearSig.h"
#include "CosyClock.h"
#include "ClockSignals.h"
#include "CosyCommandTable.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "InitSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <limits>

namespace
{
TraceScope managerScope("ClockManager");
TraceScope signalScope("CosySigClockManager");
TraceScope cosyClockScope("CosyClock");

struct ClockManagerTable
{
    Mutex lock;
    BlockMap<int32_t> clockManagerPids GUARDED_BY(lock);
};

ClockManagerTable& clockManagers()
{
    static ClockManagerTable table;
    return table;
}

// Begin and end are told apart by class; any other abort signal counts as done.
const char* abortPhase(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
        return "BEGIN!, kill cosy clocks ONLY!";
    return signalCast<AbortEnd>(signal) != nullptr ? "END!" : "DONE!";
}
}  // namespace

// The block is kept in a member because the destructor must remove this same entry, whatever block
// it runs in.
ClockManager::ClockManager() : AppProcess("ClockManager", PRIORITY, STACK_SIZE, 1), block(OSUtil::GetCurrentBlock())
{
    ClockManagerTable& table = clockManagers();
    MutexLock guard(table.lock);
    table.clockManagerPids.Insert(block, GetPid());
}

ClockManager::~ClockManager()
{
    {
        // The entry goes first, so new senders no longer find a pid that is about to end. The
        // inner scope frees the lock before the endless wait below, which would otherwise hold up
        // lookups from other blocks.
        ClockManagerTable& table = clockManagers();
        MutexLock guard(table.lock);
        table.clockManagerPids.Remove(block);
    }
    // The thread ends before the clocks it drives.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    clocks.clear();
}

int32_t ClockManager::getClockManagerPid()
{
    ClockManagerTable& table = clockManagers();
    MutexLock guard(table.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    // 0 means that the current block has no manager.
    return table.clockManagerPids.Contains(current) ? table.clockManagerPids.Get(current) : 0;
}

// Ownership differs by branch. Set, start and stop end here and are held by a handle, while a get
// goes back to its sender with the answer in it and so must not be put in one. handleAction sorts
// this out itself, as a WCLK request can outlive the call.
void ClockManager::sigHandler(SigBase* signal)
{
    if (auto* timeOver = signalCast<TimeOverSignal>(signal))
        onTimeOver(timeOver);
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(command);
    else if (auto* set = signalCast<SetClockSignal>(signal))
    {
        SignalHandle<SetClockSignal> held(set);
        setClock(held->clockId, held->time);
    }
    else if (auto* start = signalCast<StartClockSignal>(signal))
    {
        SignalHandle<StartClockSignal> held(start);
        startClock(held->clockId, held->time);
    }
    else if (auto* stop = signalCast<StopClockSignal>(signal))
    {
        SignalHandle<StopClockSignal> held(stop);
        stopClock(held->clockId);
    }
    else if (auto* action = signalCast<ActionClockSignal>(signal))
        handleAction(action);
    else if (auto* clear = signalCast<ClearSig>(signal))
        onClear(clear);
    else if (auto* get = signalCast<GetClockSignal>(signal))
    {
        get->time = getTime(get->clockId);
        get->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

void ClockManager::DefaultInitHandler(InitSignal* signal)
{
    // The clocks give their timers in multiples of TICK_MS, so the time base is set to match.
    if (signal->getPhase() == 1)
        OSUtil::SetTimeBase(static_cast<int32_t>(Cosy::Clock::TICK_MS));
    AppProcess::DefaultInitHandler(signal);
}

void ClockManager::DefaultDeInitHandler(DeInitSignal* signal)
{
    // No stop is needed first: the destructors kill the timers and answer the WCLK requests still
    // waiting.
    if (signal->getPhase() == 5)
        clocks.clear();
    AppProcess::DefaultDeInitHandler(signal);
}

void ClockManager::DefaultAbortHandler(AbortSignal* signal)
{
    TRACE_STREAM(signalScope, 1, "CLKM- ClockManager recv AbortSignal (reason " << signal->getReason() << ") "
                                                                                << abortPhase(signal));
    // Begin drops just the clocks with ids 0 to 65535; those outside that range stay and keep
    // counting.
    if (signalCast<AbortBegin>(signal) != nullptr)
        std::erase_if(clocks, [](const auto& entry) {
            if (!Cosy::Clock::isCosyRange(entry.first))
                return false;
            entry.second->stop();
            return true;
        });
    AppProcess::DefaultAbortHandler(signal);
}

Cosy::Clock* ClockManager::findClock(int32_t id) const
{
    const auto found = clocks.find(id);
    return found != clocks.end() ? found->second.get() : nullptr;
}

void ClockManager::onTimeOver(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    Cosy::Clock* clock = findClock(static_cast<int32_t>(held->getCookie()));
    // A time-over from a timer killed in the meantime can still arrive; comparing the timer keeps
    // it from counting as a tick of the restarted clock.
    if (clock != nullptr && clock->isCurrentTimer(held->getTimer()))
        clock->tick();
}

// The command goes back to its sender either way: with code 0 and ack 1 after a dump, else with
// REPLY_NOT_ACCEPTED and ack 0.
void ClockManager::onCommand(TotabSignal* command)
{
    TRACE_STREAM(signalScope, 1, "CLKM- TotabSignal ClockManager. '" << command->getMnemonic() << "'");
    if (command->getToken() == CosyCommandTable::DBUG_CLK)
    {
        std::string text;
        dump(text);
        TRACE_FORCE_STREAM("CLKM- " << text);
        command->setReplyCode(0);
        command->setAck(1);
    }
    else
    {
        TRACE_FORCE_STREAM("CLKM- " << "Unknown Instruction :(");
        command->setReplyCode(REPLY_NOT_ACCEPTED);
        command->setAck(0);
    }
    command->ReturnToSender();
}

// With all set, the id is ignored. Otherwise one clock is stopped and erased, and an unknown id is
// merely traced.
void ClockManager::onClear(ClearSig* signal)
{
    SignalHandle<ClearSig> held(signal);
    if (held->all)
    {
        TRACE_STREAM(signalScope, 1, "CLKM- ClearSig (all) ");
        TRACE_STREAM(signalScope, 1, "CLKM- clear ALL clocks");
        deleteAllClocks();
        return;
    }
    if (clocks.empty())
        return;
    TRACE_STREAM(managerScope, 1, "CLKM- clear clock[" << held->id << "]");
    const auto found = clocks.find(held->id);
    if (found == clocks.end())
    {
        TRACE_STREAM(managerScope, 1, "CLKM- clock[" << held->id << "] not found !!!");
        return;
    }
    found->second->stop();
    clocks.erase(found);
}

// Returns true just for a new clock. On a running one the value jumps while timer and actions
// stay, unlike setClock, which stops the clock first and so ends its WCLK waits.
bool ClockManager::startClock(int32_t id, int32_t value)
{
    TRACE_STREAM(cosyClockScope, 1, "CLKM-CreateClock clock[" << id << "]");
    if (Cosy::Clock* clock = findClock(id))
    {
        const int32_t old = clock->getTicks();
        clock->setValue(value);
        if (clock->isRunning())
            TRACE_STREAM(cosyClockScope, 1, ".... exist and RUNNING and reset from " << old * 10 << " to " << clock->getTime());
        else
        {
            clock->start();
            TRACE_STREAM(cosyClockScope, 1, ".... clock exist and RESTARTED at " << clock->getTime());
        }
        return false;
    }
    auto made = std::make_unique<Cosy::Clock>(id, value);
    made->start();
    clocks.emplace(id, std::move(made));
    TRACE_STREAM(cosyClockScope, 1, ".... NEW clock[" << id << "] created, stating at " << value);
    return true;
}

// An unknown id is refused, not created, and a stopped clock stays stopped. A running one is
// stopped around the change, which gives it a new timer and answers its pending WCLK requests with
// result 0.
bool ClockManager::setClock(int32_t id, int32_t value)
{
    TRACE_STREAM(cosyClockScope, 1, "CLKM- try to set clock[" << id << "]");
    Cosy::Clock* clock = findClock(id);
    if (clock == nullptr)
    {
        TRACE_STREAM(cosyClockScope, 1, ".... unknown clock id!");
        return false;
    }
    TRACE_STREAM(cosyClockScope, 1, ".... now set to " << value);
    const bool wasRunning = clock->isRunning();
    clock->stop();
    clock->setValue(value);
    if (wasRunning)
        clock->start();
    return true;
}

bool ClockManager::stopClock(int32_t id)
{
    Cosy::Clock* clock = findClock(id);
    if (clock == nullptr)
        return false;
    clock->stop();
    return true;
}

// 0 is returned for an unknown clock as well as for one that stands at 0.
int32_t ClockManager::getTime(int32_t id) const
{
    TRACE_STREAM(cosyClockScope, 1, "CLKM- try to get time for clock[" << id << "]");
    const Cosy::Clock* clock = findClock(id);
    if (clock == nullptr)
    {
        TRACE_STREAM(cosyClockScope, 1, ".... unknown clock id!");
        return 0;
    }
    TRACE_STREAM(cosyClockScope, 1, ".... read time " << clock->getTime());
    return clock->getTime();
}

void ClockManager::deleteAllClocks()
{
    TRACE_STREAM(managerScope, 1, "CLKM- delete all clocks, amount=" << clocks.size());
    for (auto& entry : clocks)
        entry.second->stop();
    clocks.clear();
}

void ClockManager::dump(std::string& out) const
{
    out += "Clocks # " + std::to_string(clocks.size()) + "\n";
    for (const auto& entry : clocks)
        entry.second->dump(out);
}

void ClockManager::handleAction(ActionClockSignal* signal)
{
    SignalHandle<ActionClockSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "CLKM- " << held->text());
    Cosy::Clock* clock = findClock(held->clockId);
    if (clock == nullptr)
    {
        // A negative PER is a withdrawal. With the clock gone there is nothing left to withdraw,
        // so no error is raised.
        if (held->action == Cosy::Action::PER && held->time < 0)
        {
            TRACE_STREAM(managerScope, 1, "---->>>>>>> remove a PER from a unknown clock[" << held->clockId << "];)");
            return;
        }
        TRACE_STREAM(managerScope, 1, "---->>>>>>> unknown clock[" << held->clockId << "] force error EE " << ERROR_UNKNOWN_CLOCK);
        EventController::sendError(ERROR_UNKNOWN_CLOCK, 0);
        // A WCLK sender is waiting and must be told even now. The release comes first because the
        // signal goes back and the handle must no longer own it.
        if (held->action == Cosy::Action::WCLK)
            held.release()->answer(0, ActionClockSignal::ERROR_UNKNOWN_CLOCK);
        return;
    }
    switch (held->action)
    {
    case Cosy::Action::WCLK: {
        // The clock answers the request, now or when its time has come.
        ActionClockSignal* request = held.release();
        clock->addWclk(request->time, request->sync, request->anaStamp, request->absolute, request);
        break;
    }
    case Cosy::Action::AT: clock->addAt(held->time, held->sync, held->anaStamp, held->absolute); break;
    case Cosy::Action::PER:
        // 0 or less means remove: -500 becomes 500 again and matches the PER that was added with
        // 500.
        if (held->time <= 0)
        {
            // The magnitude in 64 bits: the most negative period has none in 32.
            const int64_t magnitude = -static_cast<int64_t>(held->time);
            // -2147483648 turns into 2147483648 and is capped at 2147483647; divided by 10, both
            // give 214748364 ticks.
            clock->removePer(static_cast<int32_t>(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max())),
                             held->sync);
        }
        else
            clock->addPer(held->time, held->sync, held->anaStamp);
        break;
    default: TRACE_STREAM(managerScope, 1, "---->>>>>>> unknown ACTION for clock[" << held->clockId << "]"); break;
    }
}
