#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "RunnableObject.h"

class AbortSignal;
class DeInitSignal;
class InitSignal;

// The base of every firmware process: binds the object to one OS process (made suspended at
// construction in the creator's block), reports it to the init signal of its core, and gives every
// process the same handling of the system signals: the phased start and stop, the abort signals and
// signals that no handler takes.
//
// Signals reach sigHandler; a process class handles its own signals there and hands every other one to
// handleSystemSignal. A process built with the abort flag is a member of the abort group (broadcast
// group 1) while its thread runs. Its handlers run on its own process's thread; other threads only make,
// start and end it.
class AppProcess : public RunnableObject
{
public:
    // Creates the process (suspended; Start runs it) and registers (name, pid) with the current init
    // signal when that signal belongs to the calling block. joinFlag 1, and only 1, makes the process a
    // member of the abort group.
    AppProcess(const char* name, uint8_t priority, uint32_t stackSize, int joinFlag);
    // Ends the process should it still run, so that the thread never outlives its object; owners end it
    // before, while their own members still exist.
    ~AppProcess() override;

    // prepareThread(true): the abort group sends this process its AbortBegin as a fast signal.
    void onThreadStart() override;
    // Leaves the abort group when a member.
    void onThreadEnd() override;
    // Counts AbortBegin (answering 1) and AbortDone, notes a DeInitSignal, then calls sigHandler.
    int dispatchSignal(SigBase* signal) override;
    // Every process class handles its own signals here and hands the others to handleSystemSignal.
    void sigHandler(SigBase* signal) override = 0;
    // Abort signals to DefaultAbortHandler, an InitSignal to DefaultInitHandler, a DeInitSignal (after
    // its trace line) to DefaultDeInitHandler, anything else to DefaultHandler.
    void handleSystemSignal(SigBase* signal) override;

    // Traces that no handler took the signal and deletes it.
    virtual void DefaultHandler(SigBase* signal);
    // Traces the abort phase and finalises the signal.
    virtual void DefaultAbortHandler(AbortSignal* signal);
    // Trace and pass the signal on. An override does its phase work first: the phases advance only
    // when every registered process passes the signal on.
    virtual void DefaultInitHandler(InitSignal* signal);
    virtual void DefaultDeInitHandler(DeInitSignal* signal);

    // Removes one suspension of the thread (resumes it at none).
    virtual void Start();
    // Suspends the thread (counted).
    virtual void Stop();

    int32_t GetPid() const { return pid; }
    const std::string& GetName() const { return name; }
    // AbortBegin signals since the last AbortDone: not 0 while an abort runs in this process.
    int32_t GetAbortCount() const { return abortCount; }
    // The priority index; a new one does not change the running thread.
    uint8_t GetPriority() const { return priority; }
    void SetPriority(uint8_t value) { priority = value; }

    // Sends sig to dest by its own Send and waits for that very signal to come back (timeoutMs -1:
    // without limit, 0: not at all); with serveFastSignals, fast signals that arrive meanwhile are
    // handled. On return sig holds the answer, or null when the time ran out (the signal then belongs
    // to the receiver). Other signals stay queued; so does the late answer of an earlier send that timed
    // out, which the handler then gets as an ordinary signal.
    void sendSynchronousSignal(SigBase*& sig, int32_t dest, bool serveFastSignals, int32_t timeoutMs);

    // Asks the Broadcast process of the calling block for an abort; dropped when the block has none.
    static void requestAbort(uint32_t reason, int32_t requester);
    // The init signal with which processes constructed from now on register (null: none).
    static void SetInitSignal(InitSignal* signal);

protected:
    // The thread preparation of every onThreadStart: a fast semaphore with count 0 for the process, and
    // the abort group joined when a member (begin signals fast with fastAbort). An override of
    // onThreadStart calls it with false first.
    virtual void prepareThread(bool fastAbort);
    // Whether a DeInitSignal has reached the process.
    bool DeInitSeen() const { return deInitSeen; }

private:
    bool joinAbortGroup;
    std::atomic<int32_t> abortCount;
    std::atomic<bool> deInitSeen;
    std::string name;
    uint8_t priority;
    int32_t pid;
};
