#include "CounterUtil.h"

#include "BlockMap/BlockMap.h"
#include "ClearSig.h"
#include "CounterManager.h"
#include "CounterSignals.h"
#include "Mutex.h"
#include "SigConsumer.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SyncBusMessage.h"
#include "SyncManager.h"
#include "Trace.h"
#include "VeltoGenericDataSig.h"

#include <algorithm>

namespace
{
TraceScope utilScope("CounterUtil");

struct BusPidTable
{
    Mutex lock;
    BlockMap<int32_t> counterBusPids GUARDED_BY(lock);
};

BusPidTable& busPids()
{
    static BusPidTable table;
    return table;
}

int32_t busPidOfBlock(int32_t block)
{
    BusPidTable& table = busPids();
    MutexLock guard(table.lock);
    return table.counterBusPids.Contains(block) ? table.counterBusPids.Get(block) : 0;
}

const char* className(const ValueChange& change)
{
    return change.isBusWide() ? "Broadcast" : "Local";
}

// The consumer named by addressWord takes the answer in the calling process.
SigBase* addressed(SigBase* signal, uint32_t addressWord)
{
    signal->setReplyConsumer(SigConsumer::fromHandle(addressWord));
    return signal;
}

void sendChange(ValueChange* change, int32_t broadcast)
{
    if (broadcast == 1 && change->isBusWide())
        CounterUtil::broadcast(change->toBusMessage());
    change->Send(CounterManager::getCounterManagerPid());
}
}  // namespace

void CounterUtil::inc(int32_t counter, int32_t sync)
{
    incEx(counter, 1, sync, ValueChange::OWN_NODE, ValueChange::KIND_PLAIN, 0);
}

void CounterUtil::incEx(int32_t counter, int32_t broadcast, int32_t sync, uint16_t node, int32_t counterKind,
                        uint32_t addressWord)
{
    auto* change = new IncCounter(counter, sync, counterKind, node);
    addressed(change, addressWord);
    TRACE_STREAM(utilScope, 1, "CounterUtil - inc [" << counter << "] sync=" << sync << ", " << className(*change) << "-Counter");
    sendChange(change, broadcast);
}

void CounterUtil::dec(int32_t counter, int32_t sync, int32_t stamp, int32_t counterKind)
{
    decEx(counter, 1, sync, stamp, ValueChange::OWN_NODE, counterKind, 0);
}

void CounterUtil::decEx(int32_t counter, int32_t broadcast, int32_t sync, int32_t stamp, uint16_t node,
                        int32_t counterKind, uint32_t addressWord)
{
    auto* change = new DecCounter(counter, sync, stamp, counterKind, node);
    addressed(change, addressWord);
    TRACE_STREAM(utilScope, 1, "CounterUtil - dec [" << counter << "] sync=" << sync << ", " << className(*change)
                                                     << "-Counter, ana-stamp=" << stamp);
    sendChange(change, broadcast);
}

void CounterUtil::incReload(int32_t counter, int32_t broadcast, uint16_t node, uint32_t addressWord)
{
    auto* change = new IncReloadValue(counter, node);
    addressed(change, addressWord);
    TRACE_STREAM(utilScope, 1, "CounterUtil - inc reload [" << counter << "] " << className(*change) << "-Counter");
    sendChange(change, broadcast);
}

void CounterUtil::decReload(int32_t counter, int32_t broadcast, uint16_t node, uint32_t addressWord)
{
    auto* change = new DecReloadValue(counter, node);
    addressed(change, addressWord);
    TRACE_STREAM(utilScope, 1, "CounterUtil - dec reload [" << counter << "] " << className(*change) << "-Counter");
    sendChange(change, broadcast);
}

void CounterUtil::getValue(int32_t counter, uint32_t addressWord)
{
    TRACE_STREAM(utilScope, 1, "CounterUtil - get value [" << counter << "]");
    addressed(new GetCounterSignal(counter), addressWord)->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::set(int32_t counter, int32_t value, uint32_t addressWord)
{
    TRACE_STREAM(utilScope, 1, "CounterUtil - set [" << counter << "] to " << value);
    addressed(new SetCounterSignal(counter, false, value, ValueChange::KIND_PLAIN), addressWord)
        ->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::setIfZero(int32_t counter, int32_t value, uint32_t addressWord)
{
    TRACE_STREAM(utilScope, 1, "CounterUtil - set if zero [" << counter << "] to " << value);
    addressed(new SetCounterSignal(counter, true, value, ValueChange::KIND_PLAIN), addressWord)
        ->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::setLowerThreshold(int32_t counter, int32_t threshold, uint32_t addressWord)
{
    TRACE_STREAM(utilScope, 1, "CounterUtil - set lower threshold [" << counter << "] to " << threshold);
    addressed(new ThresholdNotificationSignal(counter, ThresholdNotificationSignal::LOWER, threshold), addressWord)
        ->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::setUpperThreshold(int32_t counter, int32_t threshold, uint32_t addressWord)
{
    TRACE_STREAM(utilScope, 1, "CounterUtil - set upper threshold [" << counter << "] to " << threshold);
    addressed(new ThresholdNotificationSignal(counter, ThresholdNotificationSignal::UPPER, threshold), addressWord)
        ->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::setTimeout(int32_t counter, int32_t timeout, uint32_t addressWord)
{
    TRACE_STREAM(utilScope, 1, "CounterUtil - set time out [" << counter << "] timeout=" << timeout);
    addressed(new SetCounterTimeoutSignal(counter, timeout), addressWord)->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::clearCounters(int32_t first, int32_t last)
{
    auto* clear = new ClearSig();
    clear->id = first;
    clear->last = last;
    clear->all = false;
    clear->counters = true;
    clear->Send(CounterManager::getCounterManagerPid());
}

void CounterUtil::clearAllCounters()
{
    (new ClearSig())->Send(CounterManager::getCounterManagerPid());
}

int32_t CounterUtil::counterSync(int32_t n)
{
    // Wraps like the 32-bit word it travels in, without undefined overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(OWN_SYNC_BASE));
}

void CounterUtil::registerBusPid(int32_t pid)
{
    BusPidTable& table = busPids();
    MutexLock guard(table.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (table.counterBusPids.Contains(block))
        table.counterBusPids.Set(block, pid);
    else
        table.counterBusPids.Insert(block, pid);
}

void CounterUtil::unregisterBusPid(int32_t block)
{
    BusPidTable& table = busPids();
    MutexLock guard(table.lock);
    table.counterBusPids.Remove(block);
}

void CounterUtil::broadcast(const SyncBusMessage& message)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    const int32_t pid = busPidOfBlock(block);
    if (pid == 0)
    {
        TRACE_STREAM(utilScope, 1, ".... - can't broadcast, doesn't know a valid Velto-PID for Block : " << block);
        return;
    }
    TRACE_STREAM(utilScope, 1, ".... - do broadcast via Velto-CHANNEL_SYC/DEST_ALL");
    const auto bytes = message.encode();
    TRACE_DATA(utilScope, bytes.data(), static_cast<uint32_t>(bytes.size()));
    sendToBus(message, pid);
}

void CounterUtil::sendToBus(const SyncBusMessage& message, int32_t busPid)
{
    const auto bytes = message.encode();
    auto* payload = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), payload);
    auto* data = new VeltoGenericDataSig;
    data->SetData(payload, SyncBusMessage::LENGTH);
    data->channel = SyncBusMessage::CHANNEL;
    data->destination = SyncBusMessage::DEST_ALL;
    // It comes back to the block's sync manager, which sends it again when the bus node refused it.
    const int32_t manager = SyncManager::pidOfBlock();
    data->clientPid = manager != 0 ? manager : -1;
    OSUtil::Send(data, busPid);  // pid 0 frees it
}
