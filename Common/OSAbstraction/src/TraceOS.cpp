#include "TraceOS.h"

#include <array>
#include <atomic>
#include <mutex>

#include "OSUtil.h"
#include "SigBase.h"
#include "SignalType.h"
#include "TimeOverSignal.h"

namespace {

constexpr uint32_t LAST_CLASS_SLOT = TraceOS::CLASS_SLOTS - 1;
// Process slots that get a pid of their own; the last position is shared by all further pids.
constexpr uint32_t STORED_PIDS = TraceOS::PROCESS_SLOTS - 1;
// A slot moves one position forward when it is used this much more often than the one before it.
constexpr uint64_t SLOT_SWAP_MARGIN = 32;
constexpr uint32_t SLOT_USE_LIMIT = 0xFFFFFFFFu;

// Event kinds of the OS event log.
constexpr uint32_t EVENT_SEND = 1;
constexpr uint32_t EVENT_SIGNAL_ALLOC = 3;

struct Event {
    uint32_t ms;
    uint32_t microseconds;
    uint32_t kind;
    uint32_t values[3];
    uint32_t block;
};

// The recording area: the event log, the instance counts of the classes and the owner and queue counts
// of the processes.
struct Area {
    Event eventLog[TraceOS::EVENT_LOG_SIZE];
    uint32_t eventPosition;
    int32_t liveCount[TraceOS::CLASS_SLOTS];
    int32_t mostAlive[TraceOS::CLASS_SLOTS];
    int32_t pidBySlot[TraceOS::PROCESS_SLOTS];
    int32_t ownedCount[TraceOS::PROCESS_SLOTS];
    int32_t queuedCount[TraceOS::PROCESS_SLOTS];
    uint32_t knownPids;
};

constexpr std::array<uint16_t, TraceOS::PROCESS_SLOTS> identitySlotOrder()
{
    std::array<uint16_t, TraceOS::PROCESS_SLOTS> order{};
    for (uint32_t i = 0; i < TraceOS::PROCESS_SLOTS; ++i) {
        order[i] = static_cast<uint16_t>(i);
    }
    return order;
}

// All of these are constant-initialised, so they are usable by signals made during static
// initialisation.
Area sActual;
constinit std::array<uint16_t, TraceOS::PROCESS_SLOTS> sSlotOrder = identitySlotOrder();
uint32_t sSlotUse[TraceOS::PROCESS_SLOTS];
std::mutex sStatisticsLock;
std::atomic<bool> sSwitch{false};

bool isOn()
{
    return sSwitch.load(std::memory_order_relaxed);
}

// The position of pid in the slot order, or PROCESS_SLOTS when it has no slot of its own.
uint32_t findPosition(int32_t pid)
{
    for (uint32_t position = 0; position < sActual.knownPids; ++position) {
        if (sActual.pidBySlot[sSlotOrder[position]] == pid) {
            return position;
        }
    }
    return TraceOS::PROCESS_SLOTS;
}

// The slot of pid for reading, without giving it one; none (PROCESS_SLOTS) for a pid never counted.
uint32_t slotForReading(int32_t pid)
{
    const uint32_t position = findPosition(pid);
    if (position < TraceOS::PROCESS_SLOTS) {
        return sSlotOrder[position];
    }
    return sActual.knownPids >= STORED_PIDS ? sSlotOrder[STORED_PIDS] : TraceOS::PROCESS_SLOTS;
}

void logEvent(uint32_t kind, uint32_t first, uint32_t second, uint32_t third)
{
    uint32_t position;
    {
        std::lock_guard<std::mutex> guard(sStatisticsLock);
        position = sActual.eventPosition < TraceOS::EVENT_LOG_SIZE ? sActual.eventPosition : 0;
        sActual.eventPosition = position + 1;
    }
    Event& event = sActual.eventLog[position];
    event.kind = kind;
    event.values[0] = first;
    event.values[1] = second;
    event.values[2] = third;
    event.ms = OSUtil::GetMsTicks(&event.microseconds);
}

// Whether the record's objects are counted: not while the statistics are off, never for SigBase.
bool counts(const SignalType& record)
{
    return isOn() && &record != &SigBase::classType();
}

}  // namespace

void TraceOS::SetSwitch(bool on)
{
    sSwitch.store(on, std::memory_order_relaxed);
}

bool TraceOS::GetSwitch()
{
    return isOn();
}

uint32_t TraceOS::GetClassSlot(uint32_t classId)
{
    return classId < LAST_CLASS_SLOT ? classId : LAST_CLASS_SLOT;
}

void TraceOS::CountSignalCreated(const SignalType& record)
{
    if (!counts(record)) {
        return;
    }
    const uint32_t slot = GetClassSlot(record.getClassId());
    {
        std::lock_guard<std::mutex> guard(sStatisticsLock);
        const int32_t live = ++sActual.liveCount[slot];
        if (sActual.mostAlive[slot] < live) {
            sActual.mostAlive[slot] = live;
        }
    }
    if (&record == &TimeOverSignal::classType()) {
        LogSignalAlloc(record.getClassId(), OSUtil::GetCurrentPid());
    }
}

void TraceOS::CountSignalDeleted(const SignalType& record)
{
    if (!counts(record)) {
        return;
    }
    const uint32_t slot = GetClassSlot(record.getClassId());
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    --sActual.liveCount[slot];
}

void TraceOS::MoveSignalOwner(int32_t oldOwner, int32_t newOwner)
{
    if (!isOn()) {
        return;
    }
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    if (oldOwner != 0) {
        --sActual.ownedCount[GetProcessSlot(oldOwner)];
    }
    if (oldOwner == -1) {
        --sActual.queuedCount[GetProcessSlot(newOwner)];
    }
    if (newOwner != 0) {
        ++sActual.ownedCount[GetProcessSlot(newOwner)];
    }
}

void TraceOS::CountSignalQueued(int32_t pid)
{
    if (!isOn() || pid == 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    ++sActual.queuedCount[GetProcessSlot(pid)];
}

uint32_t TraceOS::GetProcessSlot(int32_t pid)
{
    uint32_t position = findPosition(pid);
    if (position == PROCESS_SLOTS) {
        if (sActual.knownPids < STORED_PIDS) {
            position = sActual.knownPids;
            sActual.pidBySlot[sSlotOrder[position]] = pid;
            ++sActual.knownPids;
        } else {
            position = STORED_PIDS;
        }
    }
    const uint32_t slot = sSlotOrder[position];
    if (sSlotUse[slot] != SLOT_USE_LIMIT) {
        ++sSlotUse[slot];
    }
    // Only slots that hold their pid move; the shared last position stays last.
    if (position > 0 && position < sActual.knownPids &&
        static_cast<uint64_t>(sSlotUse[slot]) > sSlotUse[sSlotOrder[position - 1]] + SLOT_SWAP_MARGIN) {
        std::swap(sSlotOrder[position], sSlotOrder[position - 1]);
    }
    return slot;
}

void TraceOS::LogSend(const SigBase* signal, int32_t receiverPid)
{
    if (!isOn()) {
        return;
    }
    logEvent(EVENT_SEND, static_cast<uint32_t>(OSUtil::GetCurrentPid()), static_cast<uint32_t>(receiverPid),
             signal != nullptr ? signal->getType().getClassId() : 0);
}

void TraceOS::LogSignalAlloc(uint32_t classId, int32_t pid)
{
    if (!isOn()) {
        return;
    }
    logEvent(EVENT_SIGNAL_ALLOC, static_cast<uint32_t>(pid), 0, classId);
}

int32_t TraceOS::GetLiveCount(uint32_t classId)
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    return sActual.liveCount[GetClassSlot(classId)];
}

int32_t TraceOS::GetMostAlive(uint32_t classId)
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    return sActual.mostAlive[GetClassSlot(classId)];
}

int32_t TraceOS::GetOwnedCount(int32_t pid)
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    const uint32_t slot = slotForReading(pid);
    return slot < PROCESS_SLOTS ? sActual.ownedCount[slot] : 0;
}

int32_t TraceOS::GetQueuedCount(int32_t pid)
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    const uint32_t slot = slotForReading(pid);
    return slot < PROCESS_SLOTS ? sActual.queuedCount[slot] : 0;
}

uint32_t TraceOS::GetKnownPids()
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    return sActual.knownPids;
}
