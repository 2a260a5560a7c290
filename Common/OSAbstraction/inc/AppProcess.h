#pragma once

#include <cstdint>
#include <string>

#include "RunnableObject.h"

class InitSignal;
class DeInitSignal;

// The base of the application processes: an object process made at construction in the creating
// caller's block, which takes part in the phased start and stop of its core. A process made while a
// running init signal of its block is published registers itself in it, so that the phases visit it.
//
// Signals reach sigHandler; a process class handles its own signals there and hands every other one to
// handleSystemSignal, which gives the init and de-init signals to the default phase handlers and frees
// the rest. A class with phase work overrides DefaultInitHandler or DefaultDeInitHandler and passes the
// signal on when it is done.
class AppProcess : public RunnableObject
{
public:
    // Creates the process (stopped; Start runs it) and registers it with the running init signal of
    // the calling block, if any. joinFlag 1 makes the process a member of the abort group.
    AppProcess(const char* name, int priority, uint32_t stackSize, int joinFlag = 0);
    // Kills the process if it still runs, waiting for its end.
    ~AppProcess() override;

    // Passes every signal to sigHandler.
    int dispatchSignal(SigBase* signal) override;
    // Passes every signal to handleSystemSignal.
    void sigHandler(SigBase* signal) override;
    // An InitSignal to DefaultInitHandler, a DeInitSignal (after a trace line) to DefaultDeInitHandler,
    // anything else to DefaultHandler.
    void handleSystemSignal(SigBase* signal) override;

    // Traces that no handler took the signal and frees it.
    virtual void DefaultHandler(SigBase* signal);
    // Traces and passes the signal on, nothing else.
    virtual void DefaultInitHandler(InitSignal* signal);
    virtual void DefaultDeInitHandler(DeInitSignal* signal);

    virtual void Start();
    virtual void Stop();

    int32_t GetPid() const { return pid; }
    const std::string& GetName() const { return name; }
    bool IsAbortGroupMember() const { return joinAbortGroup; }

private:
    bool joinAbortGroup;
    std::string name;
    int32_t pid;
};

// The one program-wide init signal that collects the registrations of new processes (none: null).
// The core manager publishes it while it creates its processes.
void setRunningInitSignal(InitSignal* signal);
InitSignal* getRunningInitSignal();
