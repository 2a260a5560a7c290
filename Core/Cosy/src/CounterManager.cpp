/*
 * Runs the process that owns a block's counters and changes them on request by signal. A request
 * reaches sigHandler, which picks the handler by signal type; the handler finds or creates the
 * counter, changes it and writes a diagnostic row. Requests that expect an answer are returned to
 * their sender with the result filled in, while the others are kept in a SignalHandle. The
 * analysis-phase counter is special: the first decrement creates it, and it is removed at zero or
 * on timeout. Other code finds the process through a table of pids per block.
 */
#include "CounterManager.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "ClearSig.h"
#include "Cosy.h"
#include "CosyCommandTable.h"
#include "Counter.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EnhancedCounter.h"
#include "InitSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "PhaseCounter.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <cstdlib>

namespace
{
TraceScope managerScope("CosyCounterManager");

// One table serves the managers of all blocks, hence the lock. It guards only the pids; the
// counters of a manager are used without it.
struct CounterManagerTable
{
    Mutex lock;
    BlockMap<int32_t> counterManagerPids GUARDED_BY(lock);
};

CounterManagerTable& managers()
{
    // A local static is built on first use, so the table exists whenever the first manager or
    // lookup needs it, regardless of static initialisation order.
    static CounterManagerTable table;
    return table;
}

// Commands that onCommand answers; any other token gets REPLY_NOT_ACCEPTED.
enum Token : int32_t
{
    TCNT_SET = CosyCommandTable::TOKEN_OFFSET + 11903,
    TCNT_INC = CosyCommandTable::TOKEN_OFFSET + 11904,
    TCNT_DEC = CosyCommandTable::TOKEN_OFFSET + 11905,
    TCNT_QUERY = CosyCommandTable::TOKEN_OFFSET + 11906,
    DBUG_CNT = CosyCommandTable::TOKEN_OFFSET + 11919,
    CNT_QUERY = CosyCommandTable::TOKEN_OFFSET + 11931,
    PRST = CosyCommandTable::TOKEN_OFFSET + 11934,
};

// The test counters count in two's complement: an amount of up to 2147483647 may pass either end.
int32_t wrappingAdd(int32_t value, int64_t amount)
{
    // Unsigned arithmetic wraps modulo 2^32 where signed addition would be undefined: 2147483647
    // plus 1 gives -2147483648, and 5 plus -1 gives 4.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(amount));
}

// A missing amount counts as 1 and the sign is dropped, so an increment by -5 adds 5. Widening to
// 64 bits first matters for -2147483648, whose absolute value does not fit in 32 bits.
int64_t amountOf(TotabSignal& command)
{
    return command.hasArg(1) ? std::llabs(static_cast<int64_t>(command.getInt(1, 0))) : 1;
}
}  // namespace

// The pid is entered at construction, before the owner calls Start. The block is remembered in a
// member so that the destructor removes this same entry whatever block it runs in.
CounterManager::CounterManager()
    : AppProcess("CounterManager", PRIORITY, STACK_SIZE, 1), block(OSUtil::GetCurrentBlock())
{
    CounterManagerTable& table = managers();
    MutexLock guard(table.lock);
    table.counterManagerPids.Insert(block, GetPid());
}

CounterManager::~CounterManager()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // The process must be gone before this point, or a handler could still be using a counter
    // while it is destroyed.
    counters.clear();
    CounterManagerTable& table = managers();
    MutexLock guard(table.lock);
    table.counterManagerPids.Remove(block);
}

// Looks up the manager of the caller's own block; 0 means that the block has none registered.
int32_t CounterManager::getCounterManagerPid()
{
    CounterManagerTable& table = managers();
    MutexLock guard(table.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    return table.counterManagerPids.Contains(current) ? table.counterManagerPids.Get(current) : 0;
}

// Each branch passes the signal on for good: the chosen handler either holds it or returns it, so
// nothing may touch it here afterwards.
void CounterManager::sigHandler(SigBase* signal)
{
    // The reload forms are subclasses of the changes they precede.
    if (auto* set = signalCast<SetCounterSignal>(signal))
        onSet(set);
    else if (auto* get = signalCast<GetCounterSignal>(signal))
        onGet(get);
    else if (auto* decReload = signalCast<DecReloadValue>(signal))
        onDecReload(decReload);
    else if (auto* dec = signalCast<DecCounter>(signal))
        onDec(dec);
    else if (auto* incReload = signalCast<IncReloadValue>(signal))
        onIncReload(incReload);
    else if (auto* inc = signalCast<IncCounter>(signal))
        onInc(inc);
    else if (auto* threshold = signalCast<ThresholdNotificationSignal>(signal))
        onThreshold(threshold);
    else if (auto* clear = signalCast<ClearSig>(signal))
        onClear(clear);
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(command);
    else if (auto* timeOver = signalCast<TimeOverSignal>(signal))
        onTimeOver(timeOver);
    else
        handleSystemSignal(signal);
}

void CounterManager::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        // The format has to match the argument order in row(): letter, id, sync, stamp, node,
        // value.
        counterDiag = std::make_unique<DiagBuffer>("CNTR", "%c %i,%i,%i,%i,%i", DIAG_RAM, 55, 2, 4);
        counterDiag->enter("%s", "Inc/Dec/Rel/T-Out CounterID, Sync, AnaStamp, Node, Value");
    }
    AppProcess::DefaultInitHandler(signal);
}

void CounterManager::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
        counterDiag.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

void CounterManager::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
    {
        TRACE_STREAM(managerScope, 1, "COSY- CounterManager recv AbortSignal (reason " << signal->getReason() << ") BEGIN!");
        // An abort removes counters 1 to 39999 only. Counters with higher ids, the test counters
        // and the preset are left as they are.
        killCounters(1, 39999);
    }
    else if (signalCast<AbortEnd>(signal) != nullptr)
        TRACE_STREAM(managerScope, 1, "COSY- CounterManager recv AbortSignal (reason " << signal->getReason()
                                          << ") END! - Number of counters : " << counters.size());
    AppProcess::DefaultAbortHandler(signal);
}

// The pointer is borrowed from the map and dangles once the counter is killed, so read what you
// need before calling killCounter.
Counter* CounterManager::findCounter(int32_t id) const
{
    const auto found = counters.find(id);
    return found != counters.end() ? found->second.get() : nullptr;
}

// Searches by kind rather than by id, in a linear pass over the map; null if no phase counter is
// running.
Counter* CounterManager::findPhaseCounter() const
{
    for (const auto& entry : counters)
        if (entry.second->getKind() == Counter::ANALYSIS_PHASE)
            return entry.second.get();
    return nullptr;
}

void CounterManager::killCounter(int32_t id)
{
    TRACE_STREAM(managerScope, 1, "COSY- try to kill counter = " << id);
    const auto found = counters.find(id);
    if (found == counters.end())
        return;
    TRACE_STREAM(managerScope, 1, ".... delete: " << found->second->toText());
    counters.erase(found);
}

void CounterManager::killCounters(int32_t first, int32_t last)
{
    TRACE_STREAM(managerScope, 1, "COSY- kill all counters [" << first << "," << last << "], amount=" << counters.size());
    // Both ends are inclusive. A reversed range such as 5 to 3 has to stop here, because the two
    // bounds could then be out of order and erase would run past the end.
    if (first > last)
        return;
    counters.erase(counters.lower_bound(first), counters.upper_bound(last));
}

void CounterManager::killAllCounters()
{
    TRACE_STREAM(managerScope, 1, "COSY- kill all counters, amount=" << counters.size());
    counters.clear();
}

std::string CounterManager::dumpCounters() const
{
    std::string text = std::to_string(counters.size()) + " counters\npreset value " + std::to_string(presetValue) + "\n";
    for (const auto& entry : counters)
        text += entry.second->toText() + "\n";
    return text;
}

void CounterManager::row(char letter, int32_t id, int32_t sync, int32_t stamp, int32_t node, int32_t value)
{
    // The buffer exists only from init phase 2 to deinit phase 6; rows outside that time are
    // dropped.
    if (counterDiag != nullptr)
        counterDiag->enter(nullptr, letter, static_cast<int>(id), static_cast<int>(sync), static_cast<int>(stamp),
                           static_cast<int>(node), static_cast<int>(value));
}

// The first increment of an unknown id creates the counter at 1, with the class chosen by
// counterKind. Id 0 is refused but still leaves a row in the diagnostics.
void CounterManager::onInc(IncCounter* signal)
{
    SignalHandle<IncCounter> held(signal);
    const int32_t id = held->counter;
    int32_t sync = held->sync;
    int32_t value = RESULT_INVALID_ID;
    if (id == 0)
        TRACE_FORCE_STREAM("COSY-INC[" << 0 << "] invalid ID");
    else if (Counter* counter = findCounter(id))
    {
        TRACE_STREAM(managerScope, 1, "....- " << id << " found");
        counter->increment();
        TRACE_STREAM(managerScope, 1, ".... incremented: " << counter->toText());
        value = counter->getValue();
    }
    else
    {
        TRACE_STREAM(managerScope, 1, "....- " << id << " unkown!!");
        std::unique_ptr<Counter> made;
        if (held->counterKind == Counter::ENHANCED)
            made = std::make_unique<EnhancedCounter>(id, 1);
        else if (held->counterKind == Counter::OWN_SYNC)
        {
            made = std::make_unique<OwnSyncCounter>(id, 1);
            // The derived sync replaces the one in the signal, so the clear and the diagnostic row
            // below both use the number this counter will send.
            sync = CounterUtil::counterSync(id);
        }
        else
            made = std::make_unique<Counter>(id, 1);
        // A sync left over from an earlier use of the number would otherwise look as if the new
        // counter had already reached zero.
        Cosy::clearSync(sync);
        TRACE_STREAM(managerScope, 1, ".... clear " << sync << " and create new " << made->toText());
        value = made->getValue();
        counters.emplace(id, std::move(made));
    }
    row('I', id, sync, 0, held->node, value);
}

// The signal doubles as the answer: found tells the sender whether a counter was there to
// decrement. An unknown id is not created, except for the phase counter, which starts on its first
// decrement.
void CounterManager::onDec(DecCounter* signal)
{
    const int32_t id = signal->counter;
    int32_t result = RESULT_UNKNOWN;
    if (id == 0)
    {
        TRACE_FORCE_STREAM("COSY-DEC[" << 0 << "] invalid ID (" << signal->sync << ")");
        result = RESULT_INVALID_ID;
    }
    else if (Counter* counter = findCounter(id))
    {
        counter->decrement(signal->sync, signal->stamp);
        signal->found = true;
        TRACE_STREAM(managerScope, 1, ".... decremented: " << counter->toText());
        // Read before the kill below, which destroys the counter.
        result = counter->getValue();
        if (id == PhaseCounter::ID && result == 0)
        {
            TRACE_STREAM(managerScope, 1, ".... delete AnalysisPhaseCounter now!");
            killCounter(PhaseCounter::ID);
            presetValue = -1;
        }
    }
    else if (id == PhaseCounter::ID)
        result = decrementPhase(*signal);
    else
        TRACE_STREAM(managerScope, 1, "COSY-DEC[" << id << "] (" << signal->sync << ") not possible");
    row('D', id, signal->sync, signal->stamp, signal->node, result);
    signal->ReturnToSender();
}

// Starts the analysis phase and counts its first decrement at once. The start value is the preset
// if it is 0 or more, otherwise the number from Cosy::analysisMasters(). With a preset of 3 the
// counter is created at 3 and this call returns 2.
int32_t CounterManager::decrementPhase(DecCounter& signal)
{
    const int32_t start = presetValue >= 0 ? presetValue : Cosy::analysisMasters();
    TRACE_STREAM(managerScope, 1, ".... initial value for analysisphase counter: " << start << ", PRST value: " << presetValue);
    if (start <= 0)
    {
        // With nothing to wait for, the phase is over already: the sync goes out and no counter is
        // made.
        Cosy::sendSync(PhaseCounter::SYNC, signal.stamp);
        return RESULT_NONE;
    }
    // Each phase counter gets a new cookie, by which onTimeOver tells its expiries from those of
    // an earlier one.
    auto phase = std::make_unique<PhaseCounter>(start, ++phaseCookie);
    TRACE_STREAM(managerScope, 1, "COSY- " << PhaseCounter::ID << " (" << signal.sync
                                           << ") AnalysisPhaseCounter created: " << phase->toText());
    // Taken before the move; the object itself stays where it is when the map takes ownership, so
    // the reference remains valid.
    PhaseCounter& counter = *phase;
    counters.emplace(PhaseCounter::ID, std::move(phase));
    TRACE_STREAM(managerScope, 1, "....- clear sync " << PhaseCounter::SYNC);
    // This has to come before the decrement, since a start value of 1 reaches zero there and a
    // later clear would wipe out the sync just raised.
    Cosy::clearSync(PhaseCounter::SYNC);
    counter.decrement(signal.sync, signal.stamp);
    signal.found = true;
    const int32_t value = counter.getValue();
    // A preset of 1 is used up by this first decrement.
    if (value == 0)
    {
        killCounter(PhaseCounter::ID);
        presetValue = -1;
    }
    return value;
}

void CounterManager::onIncReload(IncReloadValue* signal)
{
    SignalHandle<IncReloadValue> held(signal);
    const int32_t id = held->counter;
    int32_t result = RESULT_NONE;
    if (id != 0)
    {
        Counter* counter = findCounter(id);
        if (counter == nullptr)
        {
            // The new counter starts at value 0, so its next decrement takes the value from the
            // reload that is counted up here.
            auto made = std::make_unique<OwnSyncCounter>(id, 0);
            counter = made.get();
            counters.emplace(id, std::move(made));
        }
        result = counter->incReload();
        TRACE_STREAM(managerScope, 1, ".... incremented: " << counter->toText());
        Cosy::clearSync(CounterUtil::counterSync(id));
    }
    row('R', id, 0, 0, held->node, result);
}

// Unlike the increment, this creates nothing for an unknown id, yet the sync of any id other than
// 0 is cleared whether or not the counter exists.
void CounterManager::onDecReload(DecReloadValue* signal)
{
    const int32_t id = signal->counter;
    int32_t result = RESULT_NONE;
    if (Counter* counter = findCounter(id))
    {
        result = counter->decReload();
        TRACE_STREAM(managerScope, 1, ".... decremented: " << counter->toText());
    }
    if (id != 0)
        Cosy::clearSync(CounterUtil::counterSync(id));
    row('r', id, 0, 0, signal->node, result);
    signal->ReturnToSender();
}

// A request of the phase kind changes a running phase counter and is ignored if there is none. For
// other kinds onlyIfZero protects a counter in use: one at 2 keeps its 2, one at 0 takes the new
// value. A counter that does not exist is created with the value either way.
void CounterManager::onSet(SetCounterSignal* signal)
{
    SignalHandle<SetCounterSignal> held(signal);
    const int32_t id = held->counter;
    const int32_t value = held->value;
    TRACE_STREAM(managerScope, 1, "COSY-counter[" << id << "] = " << value);
    if (held->kind == Counter::ANALYSIS_PHASE)
    {
        if (Counter* phase = findPhaseCounter())
        {
            TRACE_STREAM(managerScope, 1, ".... change from " << phase->toText());
            phase->setValue(value);
            TRACE_STREAM(managerScope, 1, ".... to " << phase->toText());
        }
    }
    else if (Counter* counter = findCounter(id))
    {
        if (!held->onlyIfZero)
        {
            counter->setValue(value);
            TRACE_STREAM(managerScope, 1, ".... new value set: " << counter->toText());
        }
        else if (counter->getValue() == 0)
        {
            counter->setValue(value);
            TRACE_STREAM(managerScope, 1, ".... new value set if zero: " << counter->toText());
        }
    }
    else
    {
        auto made = std::make_unique<EnhancedCounter>(id, value);
        TRACE_STREAM(managerScope, 1, ".... created : " << made->toText());
        counters.emplace(id, std::move(made));
    }
}

// For an unknown counter the fields go back as the sender filled them, so its initial values serve
// as the answer.
void CounterManager::onGet(GetCounterSignal* signal)
{
    if (Counter* counter = findCounter(signal->counter))
    {
        signal->value = counter->getValue();
        signal->timeOut = counter->timeOut();
    }
    signal->ReturnToSender();
}

void CounterManager::onThreshold(ThresholdNotificationSignal* signal)
{
    if (Counter* counter = findCounter(signal->counter))
    {
        (void)counter->setThreshold(signal);
        // The counter has taken over the signal and may have returned it already, so it must not
        // be used after setThreshold.
        return;
    }
    TRACE_STREAM(managerScope, 1, "COSY- counter(" << signal->counter << ") is totaly unknown !");
    signal->result = -1;
    signal->ReturnToSender();
}

void CounterManager::onClear(ClearSig* signal)
{
    SignalHandle<ClearSig> held(signal);
    TRACE_STREAM(managerScope, 1, "COSY- delete all counters");
    if (held->all)
        killAllCounters();
    else if (held->counters)
    {
        // The phase counter goes with any cleared range, even if its id lies outside. Resetting
        // the preset to -1 makes the next phase start from Cosy::analysisMasters() again.
        killCounters(held->id, held->last);
        killCounter(PhaseCounter::ID);
        presetValue = -1;
    }
}

void CounterManager::onTimeOver(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "COSY-timout for counter[" << PhaseCounter::ID << "], count=" << held->getTimeOverCount()
                                      << ", time=" << held->getTime() << ", "
                                      << static_cast<uint64_t>(held->getTime()) * held->getTimeOverCount());
    // An expiry queued before its counter went must not time out the counter that followed.
    auto* phase = static_cast<PhaseCounter*>(findPhaseCounter());
    // The cookie decides here: an expiry carrying 4 is dropped if the running counter has 5.
    if (phase == nullptr || phase->getCookie() != held->getCookie())
        return;
    // The counter leaves the map before timeout() runs, so lookups no longer find it, but owned
    // keeps it alive until the row below has read its value.
    std::unique_ptr<Counter> owned = std::move(counters[PhaseCounter::ID]);
    counters.erase(PhaseCounter::ID);
    TRACE_STREAM(managerScope, 1, "COSY-counter[" << PhaseCounter::ID << "] TIME OUT !! " << phase->toText());
    phase->timeout();
    row('T', PhaseCounter::ID, PhaseCounter::SYNC, 0, ValueChange::OWN_NODE, phase->getValue());
    TRACE_STREAM(managerScope, 1, ".... delete AnalysisPhaseCounter now!");
}

// The TCNT commands work on testCounters, a separate map that shares nothing with the real
// counters. Answers are written into the arguments of the command itself, which is then returned
// with a reply code and an acknowledgement.
void CounterManager::onCommand(TotabSignal* command)
{
    int32_t code = 0;
    switch (command->getToken())
    {
    case TCNT_SET: testCounters[command->getInt(0, 0)] = command->getInt(1, 0); break;
    case TCNT_INC: {
        // Indexing creates a missing test counter at 0, so the first increment by 1 gives 1.
        int32_t& value = testCounters[command->getInt(0, 0)];
        value = wrappingAdd(value, amountOf(*command));
        break;
    }
    case TCNT_DEC: {
        int32_t& value = testCounters[command->getInt(0, 0)];
        value = wrappingAdd(value, -amountOf(*command));
        break;
    }
    case TCNT_QUERY: {
        // Uses find so that a mere query does not create an entry; an unknown test counter reads
        // as 0.
        const auto found = testCounters.find(command->getInt(0, 0));
        command->setInt(found != testCounters.end() ? found->second : 0, 1, 0);
        break;
    }
    case DBUG_CNT:
        TRACE_FORCE_STREAM("COSY:" << "CNT = " << dumpCounters());
        code = static_cast<int32_t>(counters.size());
        break;
    case CNT_QUERY:
        if (Counter* counter = findCounter(command->getInt(0, 0)))
        {
            command->setInt(counter->getValue(), 1, 0);
            command->setInt(counter->getReload(), 2, 0);
        }
        else
            code = REPLY_NO_COUNTER;
        break;
    // Used by decrementPhase when the next phase counter is created; a negative value means no
    // preset.
    case PRST: presetValue = command->getInt(0, 0); break;
    default: code = REPLY_NOT_ACCEPTED; break;
    }
    command->setReplyCode(code);
    // DBUG_CNT uses its reply code for the number of counters, so 3 is a success there, while for
    // the other commands a nonzero code withholds the acknowledgement.
    const bool acknowledged = command->getToken() == DBUG_CNT || code == 0;
    command->setAck(acknowledged ? 1 : 0);
    command->ReturnToSender();
}
