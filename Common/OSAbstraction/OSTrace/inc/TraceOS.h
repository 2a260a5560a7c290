#pragma once

#include <cstdint>

class SignalType;
class SigBase;

// The OS layer's statistics and flight recorder: per-class instance counts, per-process owner and
// queue counts of signals, and the OS event log. Everything records only while the statistics switch
// is on (it is off at program start). Any thread may call it.
class TraceOS {
public:
    static constexpr uint32_t CLASS_SLOTS = 2000;   // class slots; ids from 1999 up share the last
    static constexpr uint32_t PROCESS_SLOTS = 850;  // process slots; pids beyond the 849th share the last
    static constexpr uint32_t EVENT_LOG_SIZE = 10000;
    // The pause of the "osstats" analysis after every 500 events of the log: ANALYZE_PAUSE_MS unless a
    // test sets a shorter one.
    static constexpr uint32_t ANALYZE_PAUSE_MS = 40;
    static void SetAnalyzePause(uint32_t milliseconds);

    // The statistics switch.
    static void SetSwitch(bool on);
    static bool GetSwitch();

    // Instance counting, called by the instance counter of every typed class.
    static void CountSignalCreated(const SignalType& record);
    static void CountSignalDeleted(const SignalType& record);
    // Owner accounting of SigBase::setOwner.
    static void MoveSignalOwner(int32_t oldOwner, int32_t newOwner);
    static void CountSignalQueued(int32_t pid);
    // The process slot of pid; called with the statistics lock held.
    static uint32_t GetProcessSlot(int32_t pid);

    // Event log: a send (signal or none) to receiverPid, and the allocation of a signal of classId by pid.
    static void LogSend(const SigBase* signal, int32_t receiverPid);
    static void LogSignalAlloc(uint32_t classId, int32_t pid);

    // ---- The flight recorder ----

    // Once per program run: copies the actual area aside as the last recording; unless keep, clears
    // the actual area and marks it valid.
    static void Reset(bool keep);
    // On: start time, switch on, periodic sampling processes started in the shell block. Off: switch
    // off, sampling processes ended.
    static void Start(bool on);
    // An error event, also kept among the last and the first ten errors.
    static void LogError(uint32_t code, uint32_t extra1, uint32_t extra2);
    // Events of an interrupt layer; a swap-in is recorded even while the switch is off.
    static void LogSwapIn(int32_t pid);
    static void LogIrq(uint32_t number);
    static void LogIrqSwitch(uint32_t source);
    static void LogIrqJump(uint32_t line, uint32_t value);
    // Records the live count of TickSignal whenever it crosses a multiple of 100.
    static void CheckTickSignals();
    static void EnableStartTime();
    static void MarkStartTime();
    // The index of the block in the block table (255 for -1); released blocks are moved to the killed
    // table on the way.
    static uint32_t RegisterBlock(int32_t block);
    // The periodic work of the sampling processes.
    static void SampleActivity();
    static void MarkLowPriorityActive();
    // Gives back the process slots of the last known pid and of one further pid (taken in turn) when
    // they name no process any more; only while more than 64 pids are known.
    static void PruneProcessSlots();
    // Starts minus stops of the recorder.
    static int32_t GetDebugCounter();

    // Readers of the statistics tables.
    static uint32_t GetClassSlot(uint32_t classId);
    static int32_t GetLiveCount(uint32_t classId);
    static int32_t GetMostAlive(uint32_t classId);
    static int32_t GetOwnedCount(int32_t pid);
    static int32_t GetQueuedCount(int32_t pid);
    static uint32_t GetKnownPids();
};
