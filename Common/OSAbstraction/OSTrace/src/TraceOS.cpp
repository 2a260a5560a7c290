#include "TraceOS.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "SigBase.h"
#include "SignalObserver.h"
#include "SignalType.h"
#include "TimeOverSignal.h"
#include "TraceOSArea.h"

namespace {

constexpr uint32_t LAST_CLASS_SLOT = TraceOS::CLASS_SLOTS - 1;
// Process slots that get a pid of their own; the last position is shared by all further pids.
constexpr uint32_t STORED_PIDS = TraceOS::PROCESS_SLOTS - 1;
// A slot moves one position forward when it is used this much more often than the one before it.
constexpr uint64_t SLOT_SWAP_MARGIN = 32;
constexpr uint32_t SLOT_USE_LIMIT = 0xFFFFFFFFu;
// Slot pruning starts only with this many known pids; its second candidate walks from this position.
constexpr uint32_t PRUNE_ABOVE = 64;
constexpr uint32_t PRUNE_FIRST_POSITION = 2;

constexpr std::array<uint16_t, TraceOS::PROCESS_SLOTS> identitySlotOrder()
{
    std::array<uint16_t, TraceOS::PROCESS_SLOTS> order{};
    for (uint32_t i = 0; i < TraceOS::PROCESS_SLOTS; ++i) {
        order[i] = static_cast<uint16_t>(i);
    }
    return order;
}

// All of these are constant-initialised, so they are usable by signals made during static
// initialisation. The two areas are plain data (zero at start, so the actual area has no magic until
// the first reset); the slot order and use tables lie outside them.
TraceOSArea sActual;
TraceOSArea sLast;
constinit std::array<uint16_t, TraceOS::PROCESS_SLOTS> sSlotOrder = identitySlotOrder();
uint32_t sSlotUse[TraceOS::PROCESS_SLOTS];
std::mutex sStatisticsLock;
std::atomic<bool> sSwitch{false};
std::atomic<bool> sResetDone{false};
uint32_t sPruneCursor = PRUNE_FIRST_POSITION;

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

// Whether the record's objects are counted: not while the statistics are off, never for SigBase.
bool counts(const SignalType& record)
{
    return isOn() && &record != &SigBase::classType();
}

// The pid at a position of the slot order, read under the lock; 0 beyond the known pids.
int32_t pidAtPosition(uint32_t position)
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    return position < sActual.knownPids ? sActual.pidBySlot[sSlotOrder[position]] : 0;
}

// Gives the slot at position back when it still belongs to pid: its tables are cleared, and a slot in
// the middle exchanges places with the last known one, so that the known positions stay contiguous.
void releaseSlot(uint32_t position, int32_t pid)
{
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    if (position >= sActual.knownPids || sActual.pidBySlot[sSlotOrder[position]] != pid) {
        return;
    }
    const uint16_t slot = sSlotOrder[position];
    sActual.pidBySlot[slot] = 0;
    sActual.ownedCount[slot] = 0;
    sActual.queuedCount[slot] = 0;
    sSlotUse[slot] = 0;
    const uint32_t last = sActual.knownPids - 1;
    std::swap(sSlotOrder[position], sSlotOrder[last]);
    sActual.knownPids = last;
}

// Releases the slot at position when its pid no longer names a process.
void pruneAt(uint32_t position)
{
    const int32_t pid = pidAtPosition(position);
    if (pid != 0 && OSUtil::GetProcessKind(pid) == OSUtil::ProcessKind::UNKNOWN) {
        releaseSlot(position, pid);
    }
}

}  // namespace

TraceOSArea& TraceOSArea::Actual()
{
    return sActual;
}

TraceOSArea& TraceOSArea::Last()
{
    return sLast;
}

std::mutex& TraceOSArea::Lock()
{
    return sStatisticsLock;
}

TraceOSArea::Event* TraceOSArea::RecordEvent(uint32_t kind, uint32_t first, uint32_t second, uint32_t third,
                                             bool timed)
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
    if (timed) {
        event.ms = OSUtil::GetMsTicks(&event.microseconds);
    }
    return &event;
}

void TraceOS::Reset(bool keep)
{
    if (sResetDone.exchange(true)) {
        return;
    }
    std::lock_guard<std::mutex> guard(sStatisticsLock);
    std::memcpy(static_cast<void*>(&sLast), &sActual, sizeof(TraceOSArea));
    if (keep) {
        return;
    }
    std::memset(static_cast<void*>(&sActual), 0, sizeof(TraceOSArea));
    std::memset(sSlotUse, 0, sizeof(sSlotUse));
    sSlotOrder = identitySlotOrder();
    sPruneCursor = PRUNE_FIRST_POSITION;
    sActual.magicStart = TraceOSArea::MAGIC;
    sActual.magicEnd = TraceOSArea::MAGIC;
}

void TraceOS::PruneProcessSlots()
{
    uint32_t known;
    {
        std::lock_guard<std::mutex> guard(sStatisticsLock);
        known = sActual.knownPids;
    }
    if (known <= PRUNE_ABOVE) {
        return;
    }
    pruneAt(known - 1);
    if (sPruneCursor >= known - 1) {
        sPruneCursor = PRUNE_FIRST_POSITION;
    }
    pruneAt(sPruneCursor++);
}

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
    TraceOSArea::RecordEvent(TraceOSArea::EVENT_SEND, static_cast<uint32_t>(OSUtil::GetCurrentPid()),
                             static_cast<uint32_t>(receiverPid),
                             signal != nullptr ? signal->getType().getClassId() : 0, true);
}

void TraceOS::LogSignalAlloc(uint32_t classId, int32_t pid)
{
    if (!isOn()) {
        return;
    }
    TraceOSArea::RecordEvent(TraceOSArea::EVENT_SIGNAL_ALLOC, static_cast<uint32_t>(pid), 0, classId, true);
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

namespace
{
// TraceOS watches the signals of the OS model from before main on.
class TraceOSSignalObserver final : public SignalObserver
{
public:
    void objectCreated(const SignalType& record) override { TraceOS::CountSignalCreated(record); }
    void objectDeleted(const SignalType& record) override { TraceOS::CountSignalDeleted(record); }
    void ownerMoved(int32_t oldOwner, int32_t newOwner) override { TraceOS::MoveSignalOwner(oldOwner, newOwner); }
    void signalQueued(int32_t pid) override { TraceOS::CountSignalQueued(pid); }
    void signalSent(const SigBase* signal, int32_t receiverPid) override { TraceOS::LogSend(signal, receiverPid); }
};

TraceOSSignalObserver signalObserver;
[[maybe_unused]] const bool signalObserverInstalled = (SignalObserver::Install(&signalObserver), true);
}  // namespace
