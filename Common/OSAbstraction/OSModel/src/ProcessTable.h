#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "Mutex.h"

struct ProcessRecord;

// The table of all processes, from pid to record, and the calling thread's own record. Every operation
// that looks at another process takes the recursive table lock; no wait of the OS model happens under
// it. The map itself has a reader-writer lock of its own, taken after the table lock: records enter and
// leave under both, and a lookup needs only the map's lock, so that sends to different receivers do not
// wait for each other nor for what is done under the table lock.
class ProcessTable
{
public:
    using RecordPtr = std::shared_ptr<ProcessRecord>;

    // The one table; it lives to the end of the program.
    static ProcessTable& Instance();

    RecursiveMutex& Lock() RETURN_CAPABILITY(lock) { return lock; }

    // The record of pid (null when unknown); the caller holds the table lock or keeps the answer.
    RecordPtr Find(int32_t pid);
    // The record of pid while it takes signals: known, and its owner not ending (null otherwise).
    RecordPtr FindReceiver(int32_t pid);
    // Enters the record, replacing any of the same pid.
    void Enter(const RecordPtr& record);
    // Removes the record of pid when it is this very record.
    void Remove(const ProcessRecord* record);
    int Count();
    // Calls visit for every record, in table order, under the table lock; visit looks up no record.
    void ForEach(const std::function<void(const RecordPtr&)>& visit);

    // A new pid for a created process: from a counter, never reused, below 0x10000000; -1 once they
    // are used up.
    int32_t NewPid();

    // The calling thread's record (null for a thread that is not a process).
    static ProcessRecord* Current();
    // Makes record the calling thread's record, keeping it alive while it is (unless asked not to: the
    // main thread's record, which lives to the end of the program).
    static void SetCurrent(const RecordPtr& record, bool keepAlive = true);
    // The record whose thread the calling thread is (null for a thread that the OS model did not make);
    // SwitchCurrentProcess does not change it.
    static ProcessRecord* OwnThreadRecord();
    static void SetOwnThreadRecord(ProcessRecord* record);

private:
    ProcessTable() = default;

    RecursiveMutex lock ACQUIRED_BEFORE(mapLock);
    SharedMutex mapLock;
    std::unordered_map<int32_t, RecordPtr> records GUARDED_BY(mapLock);
};
