#pragma once

#include "TraceOS.h"

#include <cstdint>
#include <mutex>

// The layout of one statistics area of TraceOS: the actual area, in which recording happens, and the
// area of the last recording, a byte copy taken by TraceOS::Reset. Shared by the recorder and the dumps.
// Any thread may use it under the lock that guards the part it touches.
struct TraceOSArea
{
    static constexpr uint32_t MAGIC = 0xCAFFEE12u;
    static constexpr uint32_t NAME_LENGTH = 50;
    static constexpr uint32_t ERROR_ENTRIES = 10;
    static constexpr uint32_t TICK_ENTRIES = 2000;
    static constexpr uint32_t SAMPLE_ENTRIES = 10000;
    static constexpr uint32_t KILLED_ENTRIES = 200;
    static constexpr uint32_t BLOCK_ENTRIES = 20;
    static constexpr uint8_t PRIORITY_UNKNOWN = 99;
    static constexpr uint8_t ENDED_OFFSET = 100;

    // Kinds of the event log entries.
    enum EventKind : uint32_t
    {
        EVENT_SEND = 1,
        EVENT_SWAP_IN = 2,
        EVENT_SIGNAL_ALLOC = 3,
        EVENT_IRQ = 4,
        EVENT_IRQ_SWITCH = 5,
        EVENT_IRQ_JUMP = 6,
        EVENT_ERROR = 7,
    };

    struct Event
    {
        uint32_t ms;
        uint32_t microseconds;
        uint32_t kind;
        uint32_t values[3];
        uint32_t block;
    };
    struct Error
    {
        uint32_t ms;
        uint32_t microseconds;
        int32_t pid;
        uint32_t code;
        uint32_t extra1;
        uint32_t extra2;
        int32_t block;
        char processName[NAME_LENGTH + 1];
    };
    struct Tick
    {
        uint32_t ms;
        uint32_t microseconds;
        int32_t count;
    };
    struct Sample
    {
        uint32_t ms;
        uint32_t count;
        int32_t pid;
        uint32_t priority;
    };
    struct Killed
    {
        int64_t entryTime;
        int32_t pid;
        char name[NAME_LENGTH + 1];
        char kind;
        uint8_t priority;
        uint8_t blockIndex;
        int32_t block;
    };
    struct Block
    {
        int32_t block;
        char name[NAME_LENGTH + 1];
    };
    struct Process
    {
        int32_t pid;
        char name[NAME_LENGTH + 1];
        uint8_t blockIndex;
        uint32_t activity;
        char kind;
        uint8_t priority;
    };

    uint32_t magicStart;
    Event eventLog[TraceOS::EVENT_LOG_SIZE];
    uint32_t eventPosition;
    int32_t liveCount[TraceOS::CLASS_SLOTS];
    int32_t mostAlive[TraceOS::CLASS_SLOTS];
    char classNames[TraceOS::CLASS_SLOTS][NAME_LENGTH + 1];
    Error lastErrors[ERROR_ENTRIES];
    uint32_t lastErrorPosition;
    Error firstErrors[ERROR_ENTRIES];
    uint32_t firstErrorCount;
    int32_t pidBySlot[TraceOS::PROCESS_SLOTS];
    int32_t ownedCount[TraceOS::PROCESS_SLOTS];
    int32_t queuedCount[TraceOS::PROCESS_SLOTS];
    uint32_t knownPids;
    uint32_t startMs;
    int64_t startSeconds;
    uint32_t orderMs;
    uint32_t orderMicroseconds;
    uint32_t orderErrors;
    Tick ticks[TICK_ENTRIES];
    uint32_t tickPosition;
    int32_t lastTickHundreds;
    Sample samples[SAMPLE_ENTRIES];
    uint32_t samplePosition;
    uint32_t lastPriority30Time;
    uint32_t highestSampleUsed;
    Killed killed[KILLED_ENTRIES];
    uint32_t killedPosition;
    Block blocks[BLOCK_ENTRIES];
    Process processes[TraceOS::PROCESS_SLOTS];
    uint32_t processesInUse;
    uint16_t deletionState;
    uint32_t magicEnd;

    bool HasMagic() const { return magicStart == MAGIC && magicEnd == MAGIC; }

    // The area in which recording happens, the copy of the last recording, and the statistics lock
    // that guards the positions and counts.
    static TraceOSArea& Actual();
    static TraceOSArea& Last();
    static std::mutex& Lock();
    // Guards the process, block, killed and sample tables between the two sampling processes and a
    // dump of the actual area (the dump holds it for its whole run). Recursive, since the sampling
    // registers blocks.
    static std::recursive_mutex& SamplingLock();
    // Takes the next position of the actual area's event log under the lock (the log wraps) and writes
    // the event there after the lock is released, with the time for a timed kind.
    static Event* RecordEvent(uint32_t kind, uint32_t first, uint32_t second, uint32_t third, bool timed);
};
