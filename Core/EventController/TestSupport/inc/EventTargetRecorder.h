#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryLog.h"
#include "ProcessTestSupport.h"

class EventSignal;
class InitSignal;

// The event target of a test's block: a process named "EvCuProcess" that the block's init signal names,
// so that the block's event controller sends it every event of the block, as it sends them to the event
// command unit process of a core. It records each event as the text that format makes of it (by default
// "<type><number>,<parameter>", e.g. "E4711,3") and frees it; other signals are freed unrecorded. Events
// from the block's threads reach it in the order each thread sent them.
//
// Made on the test's thread, entered into the init signal by a process of the block (before INIT phase
// 1); it records on its own process's thread; any thread reads.
class EventTargetRecorder
{
public:
    using Format = std::function<std::string(const EventSignal&)>;

    explicit EventTargetRecorder(Format format = &Text);
    ~EventTargetRecorder();
    EventTargetRecorder(const EventTargetRecorder&) = delete;
    EventTargetRecorder& operator=(const EventTargetRecorder&) = delete;

    // Makes the process in the init signal's block and enters it there as "EvCuProcess".
    void Enter(InitSignal& init);
    int32_t Pid() const;

    // Everything recorded so far, in the order it came.
    std::vector<std::string> Entries() { return log.Entries(); }
    // The entries recorded since the last call, once at least count have come (bounded wait); with
    // count 0, once everything sent to the target before the call has been recorded.
    std::vector<std::string> Take(size_t count = 0);
    // Waits until everything that was sent to the target before the call has been recorded (bounded).
    bool Drain();

    static std::string Text(const EventSignal& event);

private:
    Format format;
    EntryLog log;
    size_t seen = 0;
    // The marks of Drain handled so far.
    std::atomic<int> marks{0};
    RecordingProcess target;
    // Ends before what it records into.
    std::unique_ptr<ScopedProcess> process;
};
